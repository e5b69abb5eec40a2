#pragma once
// A Word file as python3-docx reads it: "P:" and each paragraph's text, "R:" and each table
// row's cells joined by "|", then "PICTURES:" and the count of inline pictures.

#include "tests/chart/support/Shell.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace charttest {

inline std::string DocxText(const std::filesystem::path& file) {
    const std::filesystem::path script =
        std::filesystem::temp_directory_path() / ("docx-read-" + std::to_string(getpid()));
    std::ofstream(script)
        << "import sys, docx\n"
           "d = docx.Document(sys.argv[1])\n"
           "for p in d.paragraphs: print('P:' + p.text)\n"
           "for t in d.tables:\n"
           "    for r in t.rows: print('R:' + '|'.join(c.text for c in r.cells))\n"
           "print('PICTURES:%d' % len(d.inline_shapes))\n";
    const std::string out =
        Shell("/usr/bin/python3 '" + script.string() + "' '" + file.string() + "' 2>&1");
    std::filesystem::remove(script);
    return out;
}

} // namespace charttest
