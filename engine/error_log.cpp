/*
 * Formats messages and passes them to Write, which under one lock keeps the latest text and, in
 * mode 1, appends it to the file as a dated line.
 */
#include "engine/error_log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "platform/text.h"

namespace {
constexpr size_t kMessageBuffer = 512;
constexpr size_t kLineBuffer = 256;
}  // namespace

CErrorLog::CErrorLog(std::string fileName) : fileName_(std::move(fileName)) {}

void CErrorLog::Print(const char* format, ...) {
    // The buffer is on the caller's stack, so threads format without the lock.
    char buffer[kMessageBuffer];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    Write(buffer);
}

void CErrorLog::PrintInt(int n) {
    Print("%d", n);
}

std::string CErrorLog::FormatLine(const std::string& date, const std::string& time,
                                  const std::string& text) {
    std::string head = date + " " + time + " : ";
    // The line, its end and the terminator fit the line buffer.
    size_t room = kLineBuffer - 1 - head.size() - 1;
    // An 8-character date and time make a 20-byte head, leaving room for 234 bytes of text and a
    // 255-byte line.
    return head + text.substr(0, platform::CutAtCharBoundary(text, room)) + "\n";
}

int CErrorLog::Write(const std::string& text) {
    CLockGuard guard(lock_);
    lastMessage_ = text;
    if (mode_ == 1) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char date[16], time[16];
        std::strftime(date, sizeof date, "%m/%d/%y", &local);
        std::strftime(time, sizeof time, "%H:%M:%S", &local);
        // Closing after each message flushes its line; if the open fails, the line is dropped and
        // Write still returns 0.
        if (std::FILE* f = std::fopen(fileName_.c_str(), "a")) {
            std::string line = FormatLine(date, time, text);
            std::fwrite(line.data(), 1, line.size(), f);
            std::fclose(f);
        }
    }
    return 0;
}

void CErrorLog::SetMode(int mode) {
    CLockGuard guard(lock_);
    mode_ = mode;
}

std::string CErrorLog::GetLastMessage() {
    CLockGuard guard(lock_);
    // The copy is made before the guard releases the lock.
    return lastMessage_;
}
