// The document walk of the forward tag converters: the preparation that
// removes the white space that only lays out lists, and the walk that
// opens and closes elements and gives every text node its paragraph
// format, character format and list structure while it keeps track of
// where the node lies in the formatted text's text. Both generations share
// it; each brings a DOM adapter:
//
//   Dom::Node                       a node handle (null: none)
//   Dom::Kind(n)                    element, text (CDATA too), skipped
//                                   (comment, processing instruction), other
//   Dom::FirstChild(n), NextSibling(n), Parent(n)
//   Dom::IsRoot(n)                  the name is exactly "ZKR"
//   Dom::UpperName(n)               the name upper-cased by the generation's rule
//   Dom::Text(n), Dom::SetText(n, text)   a character-data node's text
//   Dom::Open(converter, n)         the converter's OpenTag
//
// Loops only: the depth of a document costs no stack.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/ComPtr.h"
#include "engine/text/IZKRFormattedText.h"
#include "engine/text/IZKRParagraphFormat.h"
#include "tagtext/CharacterFormat.h"
#include "tagtext/Tag.h"

namespace ZKR {

// Drops a final line break when only tabs, CRs and spaces follow it; true
// when the string changed. A last line holding anything else is left as it
// is, and so is a final line break with nothing after it.
bool TrimTrailingLineBreak(std::u16string& text);

namespace tagtext {

enum class NodeKind { Element, Text, Skipped, Other };

inline bool IsLineBreak(char16_t c) noexcept {
    return c == u'\n' || c == u'\u2029';
}

// The bullet character of a bullet type (0 and 1 disc, 2 circle, 3 square).
char16_t BulletCharacter(uint32_t type) noexcept;

template <class Converter, class Dom>
class DocumentWalk {
public:
    using Node = typename Dom::Node;

    explicit DocumentWalk(Converter& converter) noexcept : c(converter) {}

    HRESULT PrepareDocument(Node node) {
        if (!node)
            return S_FALSE;
        while (node) {
            switch (Dom::Kind(node)) {
                case NodeKind::Element:
                    if (Node child = Dom::FirstChild(node))
                        node = child;
                    else
                        node = NextOrUpward(node);
                    break;
                case NodeKind::Text:
                    PrepareText(node);
                    node = NextOrUpward(node);
                    break;
                case NodeKind::Skipped:
                    node = NextOrUpward(node);
                    break;
                default:
                    node = Dom::FirstChild(node);
                    break;
            }
        }
        return S_OK;
    }

    // The node to go on with after the finished leaf `node` in the
    // preparation; none at an element named "ZKR" or at the top.
    Node FindNextNodeUpward(Node node) {
        while (node) {
            if (Dom::IsRoot(node))
                return Node();
            node = Dom::Parent(node);
            if (!node)
                return Node();
            if (Node next = Dom::NextSibling(node))
                return next;
        }
        return Node();
    }

    HRESULT WalkDocument(Node node) {
        if (!node)
            return S_FALSE;
        ParseParam param;
        while (node) {
            switch (Dom::Kind(node)) {
                case NodeKind::Element:
                    if (Node child = Dom::FirstChild(node)) {
                        Dom::Open(c, node);
                        node = child;
                    } else {
                        node = NextOrClose(node, param);
                    }
                    break;
                case NodeKind::Text: {
                    const std::u16string text = Dom::Text(node);
                    WalkText(text, param);
                    node = NextOrClose(node, param);
                    break;
                }
                case NodeKind::Skipped:
                    node = NextOrClose(node, param);
                    break;
                default:
                    node = Dom::FirstChild(node);
                    break;
            }
        }
        const LONG end = static_cast<LONG>(c.m_nTextPosition);
        if (param.bLinkClosed != 0)
            c.m_ipFormattedText->SetParagraph38(end, VARIANT_FALSE, nullptr, 0);
        else if (param.bNoLinkClosed != 0)
            c.m_ipFormattedText->SetParagraph38(end, VARIANT_FALSE, nullptr, 1);
        return S_OK;
    }

    // Leaves the elements that end with the finished leaf `node`, raising
    // the flag of each closed tag's kind, up to the next node to walk; none
    // when the walk ends.
    Node CloseElements(Node node, ParseParam& param) {
        while (node) {
            if (Dom::IsRoot(node))
                return Node();
            if (c.TagCount() > 0) {
                if (TagBase* top = c.TopTag())
                    RaiseClosedFlag(top->m_tag, param);
                c.PopTag();
            }
            node = Dom::Parent(node);
            if (!node)
                return Node();
            if (Node next = Dom::NextSibling(node))
                return next;
        }
        return Node();
    }

    int HandleParagraphFormatTags(std::u16string_view text) {
        if (c.TagCount() == 0)
            c.ReportEmptyTagStack();
        double leading = 0.0;
        bool leadingSet = false;
        uint32_t leadingType = 0;
        bool leadingTypeSet = false;
        uint32_t alignment = 0;
        bool alignmentSet = false;
        for (uint32_t i = 0, n = c.TagCount(); i < n; ++i) {
            const TagBase* tag = c.TagAt(i);
            if (tag == nullptr)
                continue;
            if (tag->m_tag == Tag::LineSpace) {
                const auto& line = static_cast<const LineSpaceTag&>(*tag);
                leading = line.m_leading;
                leadingSet = line.m_leadingSet;
                leadingType = line.m_leadingType;
                leadingTypeSet = line.m_leadingTypeSet;
            } else if (tag->m_tag == Tag::Align) {
                const auto& align = static_cast<const AlignTag&>(*tag);
                alignment = align.m_alignment;
                alignmentSet = align.m_alignmentSet;
            }
        }
        const size_t lineBreak = FirstLineBreak(text);
        const LONG position = static_cast<LONG>(c.m_nTextPosition);
        if (leadingSet || leadingTypeSet || alignmentSet) {
            auto build = [&]() {
                ComPtr<IZKRParagraphFormat> format;
                c.m_pParagraphFormat->Clone(format.Put());
                if (!format)
                    return format;
                if (leadingSet) {
                    format->SetLeading(leading, static_cast<LONG>(leadingType));
                } else if (leadingTypeSet) {
                    double current = 0.0;
                    format->get_Leading(&current);
                    format->SetLeading(current, static_cast<LONG>(leadingType));
                }
                if (alignmentSet)
                    format->put_Alignment(static_cast<LONG>(alignment));
                return format;
            };
            if (c.m_bAtParagraphStart != 0) {
                c.m_ipFormattedText->SetParagraphFormat12(position, build().Get());
                c.m_bParagraphFormatChanged = 1;
            }
            if (lineBreak == std::u16string_view::npos)
                return 0;
            c.m_ipFormattedText->SetParagraphFormat12(position + 1 + static_cast<LONG>(lineBreak),
                                                      build().Get());
            c.m_bParagraphFormatChanged = 1;
        } else if (c.m_bParagraphFormatChanged != 0) {
            LONG at = position;
            if (c.m_bAtParagraphStart == 0) {
                if (lineBreak == std::u16string_view::npos)
                    return 0;
                at = position + 1 + static_cast<LONG>(lineBreak);
            }
            ComPtr<IZKRParagraphFormat> base;
            c.m_pParagraphFormat->Clone(base.Put());
            c.m_ipFormattedText->SetParagraphFormat12(at, base.Get());
            c.m_bParagraphFormatChanged = 0;
        }
        return 0;
    }

    int HandleListTags(std::u16string_view) {
        if (c.TagCount() == 0)
            c.ReportEmptyTagStack();
        uint32_t depth = 0;
        ListTag* list = nullptr;
        ListItemTag* item = nullptr;
        for (uint32_t i = 0, n = c.TagCount(); i < n; ++i) {
            TagBase* tag = c.TagAt(i);
            if (tag == nullptr)
                continue;
            if (tag->m_tag == Tag::List) {
                ++depth;
                list = static_cast<ListTag*>(tag);
                item = nullptr;  // an item counts only above its list
            } else if (tag->m_tag == Tag::ListItem && list != nullptr) {
                item = static_cast<ListItemTag*>(tag);
            }
        }
        uint32_t type = 0;
        bool custom = false;
        if (list != nullptr) {
            type = list->m_automatic ? depth % 3 : list->m_bulletType;
            custom = list->m_bulletText.Length() > 0;
        }
        const bool bullet = type != 0 || custom;
        IZKRFormattedText* text = c.m_ipFormattedText.Get();

        if (list != nullptr && item != nullptr && !item->m_started) {
            const uint32_t skip = EnsureLineBreak();
            c.m_nListDepth = depth;
            const LONG pos = static_cast<LONG>(c.m_nTextPosition + c.m_nInsertedChars + skip);
            item->m_started = true;
            text->SetList41(pos, static_cast<LONG>(c.m_nListDepth),
                            static_cast<LONG>(list->m_itemCount), list->m_value,
                            static_cast<LONG>(type));
            ++list->m_itemCount;
            if (bullet && !HasBulletStartAt(pos)) {
                std::u16string_view characters;
                const char16_t single = BulletCharacter(type);
                if (custom)
                    characters = list->m_bulletText.View();
                else
                    characters = std::u16string_view(&single, 1);
                LONG at = pos;
                for (char16_t ch : characters) {
                    const LONG character = ch;
                    LONG where = at++;
                    text->Query48(&character, &where, 1);
                }
                const LONG count = static_cast<LONG>(characters.size());
                text->SetList44(pos, -1, 0.0);
                text->SetList44(pos + count, 0, 0.0);
                c.m_nInsertedChars += static_cast<uint32_t>(count);
            }
        }
        if (depth < c.m_nListDepth) {
            c.m_nListDepth = depth;
            const uint32_t skip = EnsureLineBreak();
            const LONG pos = static_cast<LONG>(c.m_nTextPosition + c.m_nInsertedChars + skip);
            if (depth > 0)
                text->SetList41(pos, static_cast<LONG>(depth),
                                static_cast<LONG>(list->m_itemCount) - 1, 20.0,
                                static_cast<LONG>(type));
            else
                text->SetList41(pos, -1, -1, 0.0, 0);
        }
        return 0;
    }

    // How far the list position must move past white space and a line
    // break; inserts a line feed when other text comes first.
    uint32_t EnsureLineBreak() {
        if (c.m_bAtParagraphStart != 0)
            return 0;
        zolt::Bstr current;
        c.m_ipFormattedText->Call7(current.Put());
        const std::u16string_view all = current.View();
        uint32_t count = 0;
        for (size_t i = c.m_nTextPosition + c.m_nInsertedChars; i < all.size(); ++i) {
            ++count;
            const char16_t ch = all[i];
            if (IsLineBreak(ch))
                return count;
            if (ch == u'\r' || ch == u' ' || ch == u'\t')
                continue;
            ComPtr<IZKRFormattedTextEx> ex =
                QueryAs<IZKRFormattedTextEx>(c.m_ipFormattedText.Get());
            if (!ex)
                return count;
            const LONG lineFeed = u'\n';
            LONG where = static_cast<LONG>(c.m_nTextPosition + c.m_nInsertedChars);
            ex->Query80(&lineFeed, &where, 1, 0);
            ++c.m_nInsertedChars;
            c.m_bAtParagraphStart = 1;
            return 0;
        }
        return count;
    }

private:
    static size_t FirstLineBreak(std::u16string_view text) noexcept {
        for (size_t i = 0; i < text.size(); ++i)
            if (IsLineBreak(text[i]))
                return i;
        return std::u16string_view::npos;
    }

    Node NextOrUpward(const Node& node) {
        if (Node next = Dom::NextSibling(node))
            return next;
        return FindNextNodeUpward(node);
    }

    Node NextOrClose(const Node& node, ParseParam& param) {
        if (Node next = Dom::NextSibling(node))
            return next;
        return CloseElements(node, param);
    }

    // The texts directly under a list are layout only; an item's last text
    // and a text before a list or an item lose a final break and blanks.
    void PrepareText(const Node& node) {
        const Node parent = Dom::Parent(node);
        const std::u16string parentName = parent ? Dom::UpperName(parent) : std::u16string();
        const Node next = Dom::NextSibling(node);
        std::u16string text = Dom::Text(node);
        if (parentName == u"LST") {
            text.clear();
            Dom::SetText(node, text);
        } else if (parentName == u"ITM" && !next) {
            if (TrimTrailingLineBreak(text))
                Dom::SetText(node, text);
        }
        if (next) {
            const std::u16string nextName = Dom::UpperName(next);
            if ((nextName == u"LST" || nextName == u"ITM") && TrimTrailingLineBreak(text))
                Dom::SetText(node, text);
        }
    }

    void WalkText(const std::u16string& text, ParseParam& param) {
        HandleParagraphFormatTags(text);
        c.ApplyTextCharacterstics(text.c_str(), param);
        HandleListTags(text);
        const uint32_t length = static_cast<uint32_t>(text.size());
        c.m_nTextPosition += c.m_nInsertedChars + length;
        c.m_nTextLength += c.m_nInsertedChars;
        c.m_nInsertedChars = 0;
        if (length > 0)
            c.m_bAtParagraphStart = IsLineBreak(text.back()) ? 1 : 0;
    }

    bool HasBulletStartAt(LONG position) {
        IZKRFormattedText* text = c.m_ipFormattedText.Get();
        LONG count = 0;
        text->Query45(&count);
        for (LONG i = 0; i < count; ++i) {
            LONG at = 0;
            SHORT flag = 0;
            double value = 0.0;
            if (SUCCEEDED(text->QueryList46(i, &at, &flag, &value)) && at == position && flag == -1)
                return true;
        }
        return false;
    }

    Converter& c;
};

}  // namespace tagtext
}  // namespace ZKR
