#include "cuvo/platform/PageEncoding.h"

#include "cuvo/platform/Text.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace cuvo::platform;
using Evidence = PageEncoding::Evidence;

namespace {

// The text in UTF-16 of the given byte order, as a page in it holds it.
std::string utf16(std::u16string_view text, bool bigEndian) {
    std::string bytes;
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// "Crème brûlée" in Latin-1 (and Windows-1252), and in UTF-8.
const std::string latin1Title = "Cr\xE8me br\xFBl\xE9"
                                "e";
const std::string title = "Crème brûlée";

std::string page(const std::string& head, const std::string& body) {
    return "<!DOCTYPE html><html><head>" + head + "<title>" + body + "</title></head></html>";
}

} // namespace

TEST(PageEncoding, ReadsAPageInTheEncodingBrowsersWould) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string contentType;
        std::string encoding;
        Evidence evidence;
        std::string text;
    };
    const Case cases[] = {
        {"a UTF-8 byte-order mark wins over the header", "\xEF\xBB\xBF<p>" + title + "</p>",
         "text/html; charset=ISO-8859-1", "UTF-8", Evidence::byteOrderMark, "<p>" + title + "</p>"},
        {"a UTF-16LE byte-order mark wins over the meta element",
         "\xFF\xFE" + utf16(u"<meta charset=\"utf-8\"><p>Crème brûlée</p>", false), "", "UTF-16LE",
         Evidence::byteOrderMark, "<meta charset=\"utf-8\"><p>" + title + "</p>"},
        {"a UTF-16BE byte-order mark", "\xFE\xFF" + utf16(u"<p>Crème brûlée</p>", true), "",
         "UTF-16BE", Evidence::byteOrderMark, "<p>" + title + "</p>"},
        {"the header's charset wins over the meta element",
         page("<meta charset=\"utf-8\">", latin1Title), "text/html; charset=ISO-8859-1",
         "windows-1252", Evidence::transportHeader, page("<meta charset=\"utf-8\">", title)},
        {"the header's charset quoted, its name in capitals", latin1Title,
         "text/html;CHARSET=\"latin1\"", "windows-1252", Evidence::transportHeader, title},
        {"the header's charset after another parameter", latin1Title,
         "text/html; q=\"a;b\"; charset=iso-8859-1 ", "windows-1252", Evidence::transportHeader,
         title},
        {"a header without a charset leaves it to the meta element",
         page("<meta charset=\"iso-8859-1\">", latin1Title), "text/html", "windows-1252",
         Evidence::metaElement, page("<meta charset=\"iso-8859-1\">", title)},
        {"an unknown charset in the header is passed over",
         page("<meta charset=\"iso-8859-1\">", latin1Title), "text/html; charset=x-klingon",
         "windows-1252", Evidence::metaElement, page("<meta charset=\"iso-8859-1\">", title)},
        {"a charset ICU knows but browsers do not is passed over", "+AGk- " + title,
         "text/html; charset=utf-7", "UTF-8", Evidence::content, "+AGk- " + title},
        {"meta charset", page("<meta charset=\"ISO-8859-1\">", latin1Title), "", "windows-1252",
         Evidence::metaElement, page("<meta charset=\"ISO-8859-1\">", title)},
        {"meta charset unquoted", page("<meta charset=latin1>", latin1Title), "", "windows-1252",
         Evidence::metaElement, page("<meta charset=latin1>", title)},
        {"meta charset in single quotes, the tag closed with a slash",
         page("<META CharSet='us-ascii'/>", latin1Title), "", "windows-1252", Evidence::metaElement,
         page("<META CharSet='us-ascii'/>", title)},
        {"meta http-equiv",
         page(R"(<meta http-equiv="Content-Type" content="text/html; charset=ISO-8859-1">)",
              latin1Title),
         "", "windows-1252", Evidence::metaElement,
         page(R"(<meta http-equiv="Content-Type" content="text/html; charset=ISO-8859-1">)",
              title)},
        {"meta http-equiv after its content, unquoted",
         page("<meta content=text/html;charset=ascii http-equiv=content-type>", latin1Title), "",
         "windows-1252", Evidence::metaElement,
         page("<meta content=text/html;charset=ascii http-equiv=content-type>", title)},
        {"a Latin-1 page without a declaration is not UTF-8: windows-1252", page("", latin1Title),
         "", "windows-1252", Evidence::content, page("", title)},
        {"windows-1252's own characters under the label iso-8859-1", "10 \x80 \x92n' more",
         "text/html; charset=iso-8859-1", "windows-1252", Evidence::transportHeader,
         "10 € ’n' more"},
        {"UTF-8 without a declaration", page("", title), "", "UTF-8", Evidence::content,
         page("", title)},
        {"a stray Latin-1 byte in a page that says UTF-8",
         page("<meta charset=\"utf-8\">", "Cr\xE8me brûlée"), "", "UTF-8", Evidence::metaElement,
         page("<meta charset=\"utf-8\">", "Cr\uFFFDme brûlée")},
        {"UTF-16 named in a meta element is UTF-8: the element was just read as ASCII",
         page("<meta charset=\"utf-16\">", title), "", "UTF-8", Evidence::metaElement,
         page("<meta charset=\"utf-16\">", title)},
        {"UTF-16 named in the header is UTF-16LE", utf16(u"<p>Crème brûlée</p>", false),
         "text/html; charset=utf-16", "UTF-16LE", Evidence::transportHeader,
         "<p>" + title + "</p>"},
        {"an unknown label in a meta element falls to the bytes",
         page("<meta charset=\"x-klingon\">", latin1Title), "", "windows-1252", Evidence::content,
         page("<meta charset=\"x-klingon\">", title)},
        {"Shift_JIS from the header", "<p>\x8E\xF5\x8E\x69</p>", "text/html; charset=Shift_JIS",
         "Shift_JIS", Evidence::transportHeader, "<p>寿司</p>"},
        {"Shift_JIS by another of its labels in a meta element",
         page("<meta charset=x-sjis>", "\x8E\xF5\x8E\x69"), "", "Shift_JIS", Evidence::metaElement,
         page("<meta charset=x-sjis>", "寿司")},
        {"gb2312 read as GBK", "<p>\xCC\xC0</p>", "text/html; charset=gb2312", "GBK",
         Evidence::transportHeader, "<p>汤</p>"},
        {"KOI8-R", "<p>\xF3\xD5\xD0</p>", "text/html; charset=koi8-r", "KOI8-R",
         Evidence::transportHeader, "<p>Суп</p>"},
        {"an encoding that browsers no longer decode reads as one replacement character",
         "<p>\x1B$)C soup</p>", "text/html; charset=iso-2022-kr", "replacement",
         Evidence::transportHeader, "\uFFFD"},
        {"nothing at all", "", "", "UTF-8", Evidence::content, ""},
    };
    for (const Case& c : cases) {
        const PageEncoding::Decision decision = PageEncoding::of(c.bytes, c.contentType);
        EXPECT_EQ(decision.encoding, c.encoding) << c.what;
        EXPECT_EQ(decision.evidence, c.evidence) << c.what;
        EXPECT_EQ(PageEncoding::textOf(c.bytes, c.contentType), c.text) << c.what;
    }
}

// The scan for a meta element reads tags as a browser's does before it parses: only a meta
// element's own attributes declare, and only within the first 1024 bytes.
TEST(PageEncoding, OnlyAMetaElementThatBrowsersSeeDeclares) {
    struct Case {
        const char* what;
        std::string head;
        std::optional<std::string> declared; // nothing: the page is read as the UTF-8 it is
    };
    const std::string latin1 = "windows-1252";
    const Case cases[] = {
        {"inside a comment", "<!-- <meta charset=\"iso-8859-1\"> -->", std::nullopt},
        {"after a comment that closes at once", "<!--><meta charset=\"iso-8859-1\">", latin1},
        {"inside another tag's attribute", "<div title='<meta charset=\"iso-8859-1\">'>",
         std::nullopt},
        {"inside an end tag's attribute", "</div title='<meta charset=iso-8859-1>'>", std::nullopt},
        {"inside a processing instruction", "<?xml <meta charset=iso-8859-1> ?>", std::nullopt},
        {"a content attribute without http-equiv",
         "<meta name=\"x\" content=\"text/html; charset=iso-8859-1\">", std::nullopt},
        {"an http-equiv of another name",
         "<meta http-equiv=\"refresh\" content=\"0; charset=iso-8859-1\">", std::nullopt},
        {"the first of two charset attributes counts",
         "<meta charset=\"utf-8\" charset=\"iso-8859-1\">", "UTF-8"},
        {"the charset attribute counts over the content attribute",
         "<meta http-equiv=content-type content=\"charset=utf-8\" charset=iso-8859-1>", latin1},
        {"the first meta element with a known encoding counts",
         "<meta charset=\"x-klingon\"><meta charset=\"iso-8859-1\">", latin1},
        {"a metadata element", "<metadata charset=\"iso-8859-1\">", std::nullopt},
        {"after 1024 bytes", std::string(1024, ' ') + "<meta charset=\"iso-8859-1\">",
         std::nullopt},
        {"ending at byte 1024", std::string(1024 - 27, ' ') + "<meta charset=\"iso-8859-1\">",
         latin1},
        {"a tag cut off at byte 1024", std::string(1024 - 26, ' ') + "<meta charset=\"iso-8859-1\"",
         std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string bytes = c.head + "<p>" + title + "</p>";
        const PageEncoding::Decision decision = PageEncoding::of(bytes);
        EXPECT_EQ(decision.encoding, c.declared.value_or("UTF-8")) << c.what;
        EXPECT_EQ(decision.evidence, c.declared ? Evidence::metaElement : Evidence::content)
            << c.what;
    }
}

// Whatever a page holds, its text is well-formed UTF-8 and keeps what surrounds the bytes that
// its encoding does not map.
TEST(PageEncoding, BytesThatTheEncodingDoesNotMapBecomeReplacementCharacters) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string contentType;
        std::string text;
    };
    const Case cases[] = {
        {"UTF-8 cut off in a character", "soup \xE2\x82", "text/html; charset=utf-8",
         "soup \uFFFD"},
        {"an encoded surrogate in UTF-8", "a\xED\xA0\x80z", "text/html; charset=utf-8",
         "a\uFFFD\uFFFD\uFFFDz"},
        {"UTF-16LE of an odd length", "\xFF\xFE" + utf16(u"ab", false) + "c", "", "ab\uFFFD"},
        {"a lone surrogate in UTF-16BE", "\xFE\xFF" + utf16(u"a\xD800z", true), "", "a\uFFFDz"},
        {"a Shift_JIS byte that is no character", "a\xFF b", "text/html; charset=shift_jis",
         "a\uFFFD b"},
        {"a Shift_JIS lead byte before ASCII keeps the ASCII", "a\x81 b",
         "text/html; charset=shift_jis", "a\uFFFD b"},
        {"a byte that ISO-8859-8 leaves unassigned", "a\xD2z", "text/html; charset=iso-8859-8",
         "a\uFFFDz"},
        {"an escape that ISO-2022-JP does not know", "a\x1B(Zz", "text/html; charset=iso-2022-jp",
         "a\uFFFD(Zz"},
    };
    for (const Case& c : cases) {
        const std::string text = PageEncoding::textOf(c.bytes, c.contentType);
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_TRUE(Text::isWellFormed(text)) << c.what;
    }
}

// A page in an encoding with characters outside the Basic Multilingual Plane, long enough that
// the conversion's buffers fill several times: nothing is lost at their seams.
TEST(PageEncoding, ALongPageIsConvertedWhole) {
    std::u16string unit = u"Crème 🍮 brûlée; ";
    std::u16string text16;
    for (int i = 0; i < 20000; ++i)
        text16 += unit;
    std::string expected;
    for (int i = 0; i < 20000; ++i)
        expected += "Crème 🍮 brûlée; ";
    EXPECT_EQ(PageEncoding::textOf("\xFF\xFE" + utf16(text16, false)), expected);
    EXPECT_EQ(PageEncoding::textOf(utf16(text16, true), "text/html; charset=utf-16be"), expected);
}
