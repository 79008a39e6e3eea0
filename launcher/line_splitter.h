// Cuts a byte stream that arrives in pieces into lines ended by a line feed.
#pragma once

#include <cstring>
#include <string>

class LineSplitter {
public:
    // Hands every line that this piece completes to on_line, in order, without
    // its line feed and without one carriage return before it. Only the new
    // bytes are searched, so a long unfinished line costs no rescanning.
    template <class OnLine>
    void feed(const char* bytes, size_t count, OnLine on_line)
    {
        const char* end = bytes + count;
        while (const char* feed = static_cast<const char*>(std::memchr(bytes, '\n', end - bytes))) {
            pending_.append(bytes, feed);
            if (!pending_.empty() && pending_.back() == '\r')
                pending_.pop_back();
            on_line(static_cast<const std::string&>(pending_));
            // clear() keeps the capacity, so steady output allocates nothing.
            pending_.clear();
            bytes = feed + 1;
        }
        pending_.append(bytes, end);
    }

private:
    // The bytes after the last line feed; a line is assembled here, too.
    std::string pending_;
};
