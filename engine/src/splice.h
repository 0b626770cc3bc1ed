#pragma once
// An edit put into text a file wrote in its own way.

#include <algorithm>
#include <string>
#include <string_view>

namespace cc {

// How many elements `a` and `b` share at their start (head) and, after that, at their end (tail).
struct TCommonEnds {
    size_t head = 0, tail = 0;
};
template <class TChar>
TCommonEnds CommonEnds(std::basic_string_view<TChar> a, std::basic_string_view<TChar> b)
{
    TCommonEnds ends;
    while (ends.head < a.size() && ends.head < b.size() && a[ends.head] == b[ends.head])
        ++ends.head;
    while (ends.tail < a.size() - ends.head && ends.tail < b.size() - ends.head &&
        a[a.size() - 1 - ends.tail] == b[b.size() - 1 - ends.tail])
        ++ends.tail;
    return ends;
}

// `file` is a stretch of a loaded file, `was` what a writer makes of the text read from it and
// `now` what it makes of the edited text. The result is the file's stretch with the edited part of
// `now` put in, so whatever the file wrote otherwise than the writer (markup, spacing codes, blanks)
// outside the edited part stays; `now` when the edited part cannot be placed in the file's stretch.
template <class TChar>
std::basic_string<TChar> SpliceEdit(std::basic_string_view<TChar> file, std::basic_string_view<TChar> was,
    std::basic_string_view<TChar> now)
{
    using TView = std::basic_string_view<TChar>;
    const auto prefix = [](TView a, TView b) {
        size_t n = 0;
        while (n < a.size() && n < b.size() && a[n] == b[n])
            ++n;
        return n;
    };
    const auto suffix = [](TView a, TView b) {
        size_t n = 0;
        while (n < a.size() && n < b.size() && a[a.size() - 1 - n] == b[b.size() - 1 - n])
            ++n;
        return n;
    };
    if (file == was)
        return std::basic_string<TChar>(now);
    const auto [head, tail] = CommonEnds(was, now);
    const size_t fileHead = prefix(file, was), fileTail = suffix(file, was);
    // Where the edited part of `was` starts and ends in the file.
    size_t begin = 0, end = 0;
    if (fileHead >= head)
        begin = head;
    else if (fileTail >= was.size() - head)
        begin = file.size() - (was.size() - head);
    else
        return std::basic_string<TChar>(now);
    if (fileTail >= tail)
        end = file.size() - tail;
    else if (fileHead >= was.size() - tail)
        end = was.size() - tail;
    else
        return std::basic_string<TChar>(now);
    if (begin > end)
        return std::basic_string<TChar>(now);
    // Put in where nothing was taken out: what the file holds there besides (blanks the writer
    // trims, markup it does not make) stays after the new part.
    if (head + tail == was.size())
        end = begin;
    std::basic_string<TChar> spliced(file.substr(0, begin));
    spliced.append(now.substr(head, now.size() - tail - head));
    spliced.append(file.substr(end));
    return spliced;
}

} // namespace cc
