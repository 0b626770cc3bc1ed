#pragma once
// The engine's encoding layer: the code pages of the program's encoding list, converted through
// ICU first and iconv second, plus the default detection chain for loads.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace cc {

class TBigBuffer;

struct TCodePage {
    int32_t codePage;
    const char* name;
};

// The encoding list, in the program's order.
const TCodePage* CodePages(size_t& count);
bool IsListedCodePage(int32_t codePage);

// Decodes bytes. codePage -1: byte-order mark, then strict UTF-8, then ICU charset detection, then
// Windows-1252. usedCodePage receives what was used. A byte-order mark that matches the code page
// is dropped. False when no converter handles the code page.
bool DecodeBytes(std::string_view bytes, int32_t codePage, std::u16string& out, int32_t& usedCodePage);
// UTF-8 input (a UTF-8 mark; or well-formed UTF-8, for -1 without another mark) decoded in place:
// the `size` bytes lie in the upper half of `buffer` (at Data() + size, as ReadFileForDecoding
// leaves them) and the text is written from Data() on. Returns false, the bytes untouched, when
// they are not that case, so the caller takes DecodeBytes; `bom` tells whether a mark was dropped.
bool DecodeUtf8InPlace(TBigBuffer& buffer, size_t size, int32_t codePage, size_t& units, bool& bom);

// A UTF-8 file (as DecodeUtf8InPlace takes it) read and decoded piece by piece straight into
// `buffer`, which then holds its `units` UTF-16 units from Data() on and nothing of its bytes: no
// block of the file's size is filled with bytes only to be decoded. `size` receives the bytes
// read, `head` the first headSize of them. NotUtf8 when the file is not that case (the caller
// reads it again for DecodeBytes), Unreadable when it cannot be read or the load was stopped.
enum class TUtf8Read { Decoded, NotUtf8, Unreadable };
TUtf8Read ReadUtf8File(const std::string& path, int32_t codePage, TBigBuffer& buffer, size_t& size, size_t& units,
    bool& bom, std::string& head, size_t headSize);

// Encodes text; codePage -1 is UTF-8. Unicode code pages get their byte-order mark. False when
// no converter handles the code page.
bool EncodeText(std::u16string_view text, int32_t codePage, std::string& out);
// The same in pieces handed to sink, so a large text never needs a second whole copy. False when
// no converter handles the code page or sink refuses a piece.
bool EncodeTextTo(std::u16string_view text, int32_t codePage, const std::function<bool(std::string_view)>& sink);
// Code pages whose text can be encoded piece by piece (UTF-8 and UTF-16): pieces after the first
// carry no byte-order mark.
bool CanEncodeInPieces(int32_t codePage);
bool EncodePiece(std::u16string_view text, int32_t codePage, bool first, const std::function<bool(std::string_view)>& sink);
// Whether the bytes are well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool IsStrictUtf8(std::string_view bytes);

} // namespace cc
