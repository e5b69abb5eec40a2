#pragma once
// The error of the Touchstone readers and writer: a message for the operator and a code
// (3 when the file holds parameters other than S-parameters, 0 for every other failure).

#include <exception>
#include <string>

class TSParserException : public std::exception {
public:
    static constexpr int kNotSParameters = 3;
    // A file whose values do not fit in memory: no fault of its format.
    static constexpr const char* kTooLarge =
        "The Touchstone file is too large: there is not enough memory to read it.";

    explicit TSParserException(std::string msg, int errorCode = 0)
        : message(std::move(msg)), code(errorCode) {}

    const char* what() const noexcept override { return message.c_str(); }

    std::string message;
    int code;
};
