// Cuts a byte stream that arrives in pieces into lines ended by a line feed.
#pragma once

#include "output_limits.h"

#include <algorithm>
#include <cstring>
#include <string>

class LineSplitter {
public:
    // Hands every line that this piece completes to on_line, in order, without
    // its line feed and without one carriage return before it, and cut to its
    // first line_kept_bytes. Only the new bytes are searched, so a long
    // unfinished line costs no rescanning, and the rest of a long line is
    // dropped as it arrives, so it costs no memory either.
    template <class OnLine>
    void feed(const char* bytes, size_t count, OnLine on_line)
    {
        const char* end = bytes + count;
        while (const char* feed = static_cast<const char*>(std::memchr(bytes, '\n', end - bytes))) {
            keep(bytes, feed);
            if (!pending_.empty() && pending_.back() == '\r')
                pending_.pop_back();
            if (pending_.size() > line_kept_bytes)
                pending_.resize(line_kept_bytes);
            on_line(static_cast<const std::string&>(pending_));
            // clear() keeps the capacity, so steady output allocates nothing.
            pending_.clear();
            bytes = feed + 1;
        }
        keep(bytes, end);
    }

private:
    // Holds one byte more than a line keeps, so that the carriage return dropped
    // before a line feed is always the line's last byte, never one from inside
    // a longer line.
    void keep(const char* from, const char* to)
    {
        size_t room = line_kept_bytes + 1 - pending_.size();
        pending_.append(from, std::min(room, static_cast<size_t>(to - from)));
    }

    // The kept bytes after the last line feed; a line is assembled here, too.
    std::string pending_;
};
