#pragma once

#include <string>

// Writes text to path through a temporary file in the same folder that is renamed over
// path once complete, so that readers see the old file or the whole new one, never a
// part. Throws SolverError (the temporary file removed) when anything fails.
void writeTextFileAtomically(const std::string& path, const std::string& text);
