// Emulated key codes of the touch-control layer: lower-case ASCII codes, so game code can name a
// key by its letter ('k' == 107). Physical keyboards, on-screen buttons and scripted input all
// report keys by these codes.
#pragma once

namespace tf::KeyCode {

constexpr int None = 0;
constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Escape = 27;
constexpr int Space = 32;

// Letters and digits are their lower-case ASCII codes.
constexpr int Letter(char c) {
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

constexpr int A = 'a', D = 'd', H = 'h', I = 'i', K = 'k', O = 'o', P = 'p', R = 'r', S = 's',
              U = 'u', W = 'w';

// A code the layer accepts: printable ASCII (lower-case letters) and the control codes above.
constexpr bool IsValid(int code) {
    return code > 0 && code < 128 && !(code >= 'A' && code <= 'Z');
}

}  // namespace tf::KeyCode
