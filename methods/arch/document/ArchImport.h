#pragma once
// "Import...": a new channel from normalised reflection coefficients kept in Touchstone files,
// one for the TE position and, when the active channel measures both, one for the TM position;
// S21 and S12 of each become the channel's coefficients and its reflectivity is computed from
// them. The whole import is one undoable step, "Import SNP": undo takes the new channel away
// with its data, redo brings the same channel back.

#include "model/touchstone/SnPData.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class CArchDoc;

namespace archimport {

// Reads a file by its extension compared in capitals: "S2P" the version 1 reader for two ports,
// "TS" the version 2 reader. The message the operator is shown on failure, nullopt on success.
std::optional<std::string> ReadFile(const std::string& path, CSnPData& data);
// The checks of a TE and a TM set against each other and of what each must hold (S21 and
// S12): the message, or nullopt when the pair may be imported. tm may be null.
std::optional<std::string> CheckSets(const CSnPData& te, const CSnPData* tm);
// Reads, checks (each failure told, caption "Error") and imports through the command history;
// the new channel's number, or 0 when nothing was imported. tmPath is read only when the
// active channel measures both positions. note runs once the files passed their checks, before
// the new channel is made.
int Import(CArchDoc& document, const std::string& tePath, const std::string& tmPath,
           const std::function<void()>& note = {});

} // namespace archimport
