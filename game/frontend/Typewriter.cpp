#include "game/frontend/Typewriter.h"

#include "game/frontend/UiText.h"

namespace game::ui {

namespace {

// Length of the UTF-8 sequence that starts with `lead`, or 0 when it cannot start one.
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

std::vector<size_t> Utf8PrefixLengths(const std::string& text) {
    std::vector<size_t> ends;
    size_t i = 0;
    while (i < text.size()) {
        size_t n = SequenceLength(static_cast<unsigned char>(text[i]));
        if (n == 0 || i + n > text.size()) n = 1;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                n = 1;  // a broken sequence: its lead byte stands alone
                break;
            }
        i += n;
        ends.push_back(i);
    }
    return ends;
}

tf::Routine TypeTerm(tf::Ref<tf::Text> target, std::string term, float secondsPerChar,
                     std::string* shown) {
    SetTerm(target, term);
    const std::string text = GetText(target);
    if (shown) *shown = text;
    SetText(target, "");
    for (size_t end : Utf8PrefixLengths(text)) {
        SetText(target, text.substr(0, end));
        co_await tf::WaitForSeconds{secondsPerChar};
    }
}

}  // namespace game::ui
