// What a localised text writes into: the text component beside it (the UI's text, or anything
// else that shows a string) implements this.
#pragma once

#include <string>

namespace tf {

class TextTarget {
public:
    virtual ~TextTarget() = default;
    virtual void SetDisplayedText(const std::string& text) = 0;
};

}  // namespace tf
