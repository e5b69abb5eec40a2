#pragma once

// Marks a module library's entry points, the only symbols it exports.
#define VELLORAN_COM_EXPORT extern "C" __attribute__((visibility("default")))
