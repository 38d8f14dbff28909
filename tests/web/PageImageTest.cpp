#include "PageImage.h"

#include "cuvo/platform/HtmlDocument.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace cuvo;

namespace {

std::optional<std::string> addressOf(const std::string& image) {
    const auto document = platform::HtmlDocument::parse(image);
    const auto& body = document.children.front().children.back();
    return web::PageImage::address(body.children.front());
}

TEST(PageImage, LazyAttributesComeBeforeAPlaceholderSource) {
    struct Case {
        std::string image;
        std::optional<std::string> address;
    } cases[] = {
        {R"(<img src="/plain.jpg">)", "/plain.jpg"},
        {R"(<img src=" /spaced.jpg ">)", "/spaced.jpg"},
        {R"(<img src="data:image/svg+xml,%3Csvg/%3E" data-src="/real.jpg">)", "/real.jpg"},
        {R"(<img data-lazy-src="/lazy.jpg" src="/placeholder.gif">)", "/lazy.jpg"},
        {R"(<img data-src="" data-lazy-src="/second.jpg">)", "/second.jpg"},
        {R"(<img srcset="/s.jpg 480w, /l.jpg 1080w" src="/m.jpg">)", "/l.jpg"},
        {R"(<img data-srcset="/x1.jpg, /x2.jpg 2x" srcset="/other.jpg 900w">)", "/x2.jpg"},
        {R"(<img src="DATA:image/gif;base64,R0lGOD">)", std::nullopt},
        {R"(<img data-src="data:image/gif;base64,R0lGOD">)", std::nullopt},
        {R"(<img alt="none">)", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(addressOf(c.image), c.address) << c.image;
}

TEST(PageImage, TheLargestCandidateOfASourceSet) {
    struct Case {
        std::string srcset;
        std::optional<std::string> largest;
    } cases[] = {
        {"/a.jpg", "/a.jpg"},
        {"/a.jpg 300w,/b.jpg 900w , /c.jpg 600w", "/b.jpg"},
        {"/a.jpg 1x, /b.jpg 3x, /c.jpg 2x", "/b.jpg"},
        {"/a.jpg, /b.jpg 1.5x", "/b.jpg"},
        {"/x,y.jpg 100w, /z.jpg 50w", "/x,y.jpg"},
        {"/a.jpg,/b.jpg", "/a.jpg,/b.jpg"}, // no blank: one address, as browsers read it
        {"data:image/png;base64,AAAA 2000w, /small.jpg 100w", "/small.jpg"},
        {"/odd.jpg bogus, /w.jpg 10w", "/w.jpg"},
        {"", std::nullopt},
        {" , ,", std::nullopt},
        {"data:,x 1x", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(web::PageImage::largestCandidate(c.srcset), c.largest) << c.srcset;
}

} // namespace
