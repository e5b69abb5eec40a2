#pragma once
// The lines of a Touchstone file, from memory or read from the file a piece at a time, so
// that a reader holds one line of the text beside the values it has parsed, never the whole
// text. A line is handed out without its "\n" and stays valid until the next call.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

class TouchstoneLines {
public:
    // No Touchstone line comes near this many characters; a longer one is refused before
    // more of it is read, so a file without line ends costs no more memory than this.
    static constexpr std::size_t kLongestLine = std::size_t{1} << 20;

    explicit TouchstoneLines(std::string_view text);
    // Throws velloran::text::FileError when the file cannot be opened.
    explicit TouchstoneLines(const std::filesystem::path& path);

    // False at the end. Throws velloran::text::FileError on a read error and for a line of the
    // file longer than kLongestLine, naming the file.
    bool Next(std::string_view& line);
    // The next call of Next hands out the line just read once more.
    void Unread();
    // 1-based number of the line last handed out.
    long long Number() const { return number_; }

private:
    bool Fill(); // reads another piece; false at the end of the file
    [[noreturn]] void TooLong() const;

    std::string_view text_; // what is left to hand out of the text in memory
    std::filesystem::path path_;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{nullptr, std::fclose};
    std::string buffer_;    // the file's bytes from the current line on
    std::size_t start_ = 0; // where the next line starts in buffer_
    std::string_view last_;
    bool repeat_ = false;
    long long number_ = 0;
};
