#pragma once
// The engine log: printf-style messages, the last one kept, and in mode 1 each line appended to
// its file. Written from the main thread and the sound-refill timer thread alike.

#include <string>

#include "engine/critical_section.h"

class CErrorLog {
public:
    explicit CErrorLog(std::string fileName);
    virtual ~CErrorLog() = default;

    // Formats into at most 511 characters and writes the result.
    virtual void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void PrintInt(int n);
    // Keeps `text` as the last message; in mode 1 appends "MM/DD/YY HH:MM:SS : text\n" to the
    // file, the text cut so that the line fits 256 bytes with its terminator. Returns 0.
    virtual int Write(const std::string& text);
    virtual void SetMode(int mode);
    virtual std::string GetLastMessage();

    // The line Write would append for `text` at the given date and time texts.
    static std::string FormatLine(const std::string& date, const std::string& time,
                                  const std::string& text);

private:
    CCriticalSection lock_;
    int mode_ = 0;
    std::string lastMessage_;
    std::string fileName_;
};

// The engine log, "errorlog.txt": one of the engine's static objects (engine_statics.h).
CErrorLog& g_ErrorLog();
