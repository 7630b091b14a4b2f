#pragma once
// Text in a bitmap font (BMFont) or a TrueType font (FreeType). The content size comes from real glyph
// metrics, also headless, because layouts depend on label widths.
#include "engine/scene/Node.h"

#include <memory>
#include <string>

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
public:
    static Label* create();
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    // fontSize in points; dimensions (0, 0) means "as large as the text".
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size(0, 0),
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    bool init() override;

    // Switches to bitmap-font mode with this font; false (and the label keeps its font) when it cannot load.
    bool setBMFontFilePath(const std::string& fntFile);
    // Switches to TrueType mode.
    bool setTTFConfig(const std::string& fontFile, float fontSize);
    const std::string& getFontFile() const { return fontFile_; }
    bool isBMFont() const { return bmfont_; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    void setAlignment(TextHAlignment h) { setAlignment(h, vAlignment_); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, vAlignment_); }
    void setVerticalAlignment(TextVAlignment v) { setAlignment(hAlignment_, v); }
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }

    // Fixed box (points); 0 on an axis means it follows the text.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }
    // Wraps at word boundaries to this width (points); 0 means no wrapping.
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }
    // Extra points between lines.
    void setLineSpacing(float spacing);

    // Text colour is the node colour (setColor); this is an alias used by TrueType texts.
    void setTextColor(const Color4B& color);

    // Lays the text out now (normally done lazily); the content size is valid after any setter anyway.
    void updateContent();
    int getLineCount() const;

    void draw(DrawContext& context, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) override;

protected:
    GT_CREATE_FRIEND;
    Label();
    ~Label() override;

private:
    struct Layout;
    void relayout();

    std::string text_;
    std::string fontFile_;
    float ttfSize_ = 0;
    bool bmfont_ = true;
    TextHAlignment hAlignment_ = TextHAlignment::LEFT;
    TextVAlignment vAlignment_ = TextVAlignment::TOP;
    Size dimensions_;
    float maxLineWidth_ = 0;
    float lineSpacing_ = 0;
    std::unique_ptr<Layout> layout_;
};

} // namespace engine
