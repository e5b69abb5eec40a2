#pragma once
// Which reader a Touchstone file's content asks for, whatever its name: a version 2 file
// opens with its "[Version]" keyword, a version 1 file with its option line. Only the lines
// up to the first one of data are looked at.

#include <filesystem>
#include <string_view>

enum class TouchstoneVersion {
    kUnknown, // neither keyword nor option line before the data: the file's name decides
    kOne,
    kTwo,
};

TouchstoneVersion DetectTouchstoneVersion(std::string_view text);
// Throws velloran::text::FileError when the file cannot be read.
TouchstoneVersion DetectTouchstoneVersion(const std::filesystem::path& path);
