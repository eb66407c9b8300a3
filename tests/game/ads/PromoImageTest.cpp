// The cross-promotion pop-up: cached picture names, the picture cache keyed by position, the
// draw of an unvisited promotion, and which store links open. Pictures come from the local ad
// server on loopback.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/platform/System.h"
#include "engine/render/PngFile.h"
#include "game/ads/PromoCache.h"
#include "tests/game/ads/AdServerFixture.h"
#include "tests/game/ads/PictureBytes.h"

namespace game::test {
namespace {

// Fixture shared by the tests with a pop-up. Tests of the download path call StartServer, serve
// their pictures, then Start and Configure; tests of the draw call Start, then usually CacheFor
// and Links, which fill the store and the lists with no network involved.
class PromoImageTest : public AdServerFixture {
protected:
    Promo_Image* promo = nullptr;
    // The links handed to the system opener, in order; recording them here keeps a real browser or
    // store from opening during a run.
    std::vector<std::string> opened;

    PromoImageTest() {
        tf::System::SetOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    // The opener captures this fixture, so it has to be replaced before the fixture is gone, or a
    // later open would call into a dead object.
    ~PromoImageTest() override { tf::System::SetOpener({}); }

    void Start() {
        promo = MakePromo();
        world.Step(0.02f);
    }
    // Waits for the downloads to end, so the caller can look at the store and the files at once. A
    // failed assertion leaves this helper but not the calling test, which then goes on to its own
    // checks.
    void Configure(const std::vector<std::string>& stores, const std::vector<std::string>& images) {
        promo->PromoLinks(stores, images);
        ASSERT_TRUE(StepUntil([this] { return !promo->isDownloading(); }));
    }
    // A w x h picture of one colour, as PNG bytes served at promo/<name>.
    void ServePicture(const std::string& name, int w, int h, tf::Color c) {
        tf::Texture t(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) t.SetPixel(x, y, c);
        const std::string path = serverRoot + "/promo/" + name;
        std::string error;
        ASSERT_TRUE(tf::PngFile::Write(path, t, &error)) << error;
    }
    // A w x h JPEG served at promo/<name>.
    void ServeJpeg(const std::string& name, int w, int h) {
        JpegOptions o;
        o.width = w;
        o.height = h;
        WriteServerFile("promo/" + name, Jpeg(o));
    }
    std::string CachePath(const std::string& name) const {
        return PromoCache::Folder() + "/" + name;
    }
    // A failed read is not reported here, so a caller that needs content checks the size first, as
    // the PNG signature test does.
    static std::string FileBytes(const std::string& path) {
        std::string out;
        tf::DataFolder::ReadFile(path, out);
        return out;
    }
    // Caches pictures for positions 0..n-1 straight into the store, as an earlier run left them.
    void CacheFor(int n) {
        tf::Texture t(4, 4);
        for (int i = 0; i < n; ++i) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "p%d.png", i);
            const std::string name = buf;
            ASSERT_TRUE(Promo_Image::SaveTexture(t, name));
            // The pop-up finds the picture of a position through this key, so the saved file alone
            // would not count as cached for position i.
            tf::PlayerPrefs::SetString("ImageName_" + std::to_string(i), name);
        }
    }
    // Sets both lists directly instead of calling PromoLinks, so nothing is downloaded. The image
    // addresses only give the list its length: which picture is shown depends on the ImageName_
    // keys.
    void Links(int n) {
        std::vector<std::string> s, i;
        for (int k = 0; k < n; ++k) {
            s.push_back("market://details?id=game" + std::to_string(k));
            i.push_back("http://127.0.0.1:1/promo/p" + std::to_string(k) + ".png");
        }
        promo->store_Ids = s;
        promo->img_Links = i;
    }
};

TEST(PromoCacheNames, KeepOnlySafeNamesElsePromoN) {
    const std::string hundred(100, 'a');
    struct Case {
        std::string url;
        std::string name;
    };
    // The name is what follows the last slash, taken as it stands: a query is not cut off and
    // percent codes are not decoded, so '?' and '%' make it unsafe. A hundred characters still
    // pass and 101 do not. The fallback carries the position, here 3, giving promo_3.png.
    const Case cases[] = {
        {"https://cdn.example.invalid/games/promo.jpg", "promo.jpg"},
        {"https://cdn.example.invalid/Sky_Rally-2.png", "Sky_Rally-2.png"},
        {"https://cdn.example.invalid/" + hundred, hundred},
        {"https://cdn.example.invalid/" + hundred + "b", "promo_3.png"},
        {"https://cdn.example.invalid/.hidden.png", "promo_3.png"},
        {"https://cdn.example.invalid/dir/", "promo_3.png"},
        {"https://cdn.example.invalid/a b.png", "promo_3.png"},
        {"https://cdn.example.invalid/pic.png?v=2", "promo_3.png"},
        {"https://cdn.example.invalid/%2e%2e", "promo_3.png"},
        {"https://cdn.example.invalid/..", "promo_3.png"},
        {"https://cdn.example.invalid/a\\b.png", "promo_3.png"},
        {"https://cdn.example.invalid/caf\xc3\xa9.png", "promo_3.png"},
        {"no-slash.png", "no-slash.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(PromoCache::NameFor(c.url, 3), c.name) << c.url;
}

TEST_F(PromoImageTest, PicturesAreCachedAsPngUnderTheirNameInTheCacheFolder) {
    const std::string base = StartServer();
    ServeJpeg("promo.jpg", 8, 6);
    ServePicture("b.png", 5, 5, tf::Color{0, 1, 0, 1});
    Start();
    Configure({"market://details?id=a", "market://details?id=b"},
              {base + "promo/promo.jpg", base + "promo/b.png"});
    EXPECT_EQ(tf::PlayerPrefs::GetString("ImageName_0"), "promo.jpg");
    EXPECT_EQ(tf::PlayerPrefs::GetString("ImageName_1"), "b.png");
    EXPECT_EQ(tf::PlayerPrefs::GetString("storeLink1"), "market://details?id=b");
    EXPECT_EQ(tf::PlayerPrefs::GetString("imgLink0"), base + "promo/promo.jpg");
    // The JPEG keeps its .jpg name in the cache while its content is written anew as PNG, so the
    // test looks at the first eight bytes, not at the extension.
    const std::string bytes = FileBytes(CachePath("promo.jpg"));
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    tf::TexturePtr back = Promo_Image::LoadSprite("promo.jpg");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 8);
    EXPECT_EQ(back->height(), 6);
    EXPECT_FALSE(tf::DataFolder::FileExists(tf::DataFolder::Path() + "/promo.jpg"));
}

TEST_F(PromoImageTest, BrokenOrOversizedJpegsAreRefusedBeforeDecoding) {
    const std::string base = StartServer();
    // One pixel over the side limit: 2048 + 1 = 2049 wide, while the height of 8 is well within
    // it.
    ServeJpeg("huge.jpg", PromoCache::kMaxPictureSide + 1, 8);
    // The length of 10 is given because the data holds a zero byte, at which a plain C string
    // would end.
    WriteServerFile("promo/cut.jpg", std::string("\xff\xd8\xff\xe0\x00\x10JFIF", 10));
    ServeJpeg("fine.jpg", 4, 4);
    Start();
    Configure({"market://a", "market://b", "market://c"},
              {base + "promo/huge.jpg", base + "promo/cut.jpg", base + "promo/fine.jpg"});
    EXPECT_EQ(log.CountContaining("is over the limit of 2048"), 1);
    EXPECT_EQ(log.CountContaining("promotion picture 1: JPEG: "), 1);
    EXPECT_EQ(tf::PlayerPrefs::GetString("ImageName_0"), "");
    EXPECT_EQ(tf::PlayerPrefs::GetString("ImageName_1"), "");
    // Two refusals in a row do not stop the set-up, and the third picture keeps its own position 2
    // instead of moving up to 0.
    EXPECT_EQ(tf::PlayerPrefs::GetString("ImageName_2"), "fine.jpg");
}

TEST_F(PromoImageTest, UnsafeNamesAreCachedAsPromoN) {
    const std::string base = StartServer();
    ServePicture(".hidden.png", 4, 4, tf::Color{1, 1, 1, 1});
    Start();
    Configure({"market://details?id=a"}, {base + "promo/.hidden.png"});
    // The server refuses dot names itself; a picture behind an unsafe name is never saved so.
    EXPECT_FALSE(tf::DataFolder::FileExists(CachePath(".hidden.png")));
    ServePicture("ok.png", 4, 4, tf::Color{1, 1, 1, 1});
    // The server still finds ok.png behind the query, but the name check sees the whole of
    // "ok.png?x=1" and falls back to promo_0.png.
    Configure({"market://details?id=a"}, {base + "promo/ok.png?x=1"});
    EXPECT_EQ(tf::PlayerPrefs::GetString("ImageName_0"), "promo_0.png");
    EXPECT_TRUE(tf::DataFolder::FileExists(CachePath("promo_0.png")));
}

TEST_F(PromoImageTest, APositionKeepsTheFirstPictureCachedForIt) {
    const std::string base = StartServer();
    ServePicture("first.png", 3, 3, tf::Color{1, 0, 0, 1});
    ServePicture("second.png", 7, 7, tf::Color{0, 0, 1, 1});
    Start();
    Configure({"market://details?id=a"}, {base + "promo/first.png"});
    const std::string cached = FileBytes(CachePath("first.png"));
    // Position 0 already has a picture name in the store, so the new address must change neither
    // that name nor the folder.
    Configure({"market://details?id=a"}, {base + "promo/second.png"});
    EXPECT_EQ(tf::PlayerPrefs::GetString("ImageName_0"), "first.png");
    EXPECT_FALSE(tf::DataFolder::FileExists(CachePath("second.png")));
    // Comparing the bytes also catches the second picture being written under the first one's
    // name, which the two checks above would miss.
    EXPECT_EQ(FileBytes(CachePath("first.png")), cached);
}

TEST_F(PromoImageTest, FailedPicturesAreLoggedAndSkipped) {
    const std::string base = StartServer();
    ServePicture("good.png", 4, 4, tf::Color{1, 1, 1, 1});
    // This file is served without trouble and fails only when it is decoded, unlike missing.png,
    // which fails with the 404 counted below.
    WriteServerFile("promo/junk.png", "this is not a picture");
    Start();
    Configure({"market://a", "market://b", "market://c"},
              {base + "promo/missing.png", base + "promo/junk.png", base + "promo/good.png"});
    EXPECT_EQ(log.Count("HTTP/1.1 404"), 1);
    EXPECT_EQ(tf::PlayerPrefs::GetString("ImageName_0"), "");
    EXPECT_EQ(tf::PlayerPrefs::GetString("ImageName_1"), "");
    EXPECT_EQ(tf::PlayerPrefs::GetString("ImageName_2"), "good.png");
}

TEST_F(PromoImageTest, FewerPicturesThanStoreLinksStopsTheSetUpBeforeAnyDownload) {
    Start();
    promo->PromoLinks({"market://a", "market://b", "market://c"}, {"http://127.0.0.1:1/a.png"});
    EXPECT_FALSE(promo->isDownloading());
    EXPECT_FALSE(log.Has("image "));
    // The store link of position 1 is saved although that position has no image address. The
    // set-up ends there, so position 2 leaves no key at all.
    EXPECT_EQ(tf::PlayerPrefs::GetString("storeLink1"), "market://b");
    EXPECT_FALSE(tf::PlayerPrefs::HasKey("storeLink2"));
}

TEST_F(PromoImageTest, ShowsACachedUnvisitedPromotion) {
    Start();
    EXPECT_FALSE(PopUpShown(promo));  // hidden from the first frame
    CacheFor(1);
    Links(1);
    promo->showPopUp();
    EXPECT_TRUE(PopUpShown(promo));
    // With a single promotion the draw can only give 0, which makes the picture and the log line
    // below predictable.
    EXPECT_EQ(promo->random_No, 0);
    ASSERT_TRUE(promo->promoImage->sprite);
    EXPECT_EQ(promo->promoImage->sprite->width(), 4);
    EXPECT_EQ(log.Count("Not Clicked"), 1);
    promo->destroyPopUp();
    EXPECT_FALSE(PopUpShown(promo));
}

TEST_F(PromoImageTest, NothingShowsWithoutLinksOrWithoutACachedPicture) {
    Start();
    CacheFor(1);
    promo->showPopUp();  // no links in this run, though a picture is cached
    EXPECT_FALSE(PopUpShown(promo));
    Links(2);
    tf::PlayerPrefs::SetInt("Imageclick_0", 1);  // position 1 has no cached picture
    // The position is drawn at random, so repeated calls make it very likely that both are
    // reached: 0 is turned down as visited, 1 for want of a picture.
    for (int i = 0; i < 20; ++i) promo->showPopUp();
    EXPECT_FALSE(PopUpShown(promo));
}

TEST_F(PromoImageTest, NamesReadBackFromTheStoreAreCheckedToo) {
    Start();
    CacheFor(1);
    Links(1);
    for (const char* name : {"../prefs.sqlite", "/etc/passwd", ".p0.png", "a/p0.png"}) {
        // The valid p0.png stays in the cache and only the stored name changes, so it is the name
        // that keeps the pop-up hidden.
        tf::PlayerPrefs::SetString("ImageName_0", name);
        promo->showPopUp();
        EXPECT_FALSE(PopUpShown(promo)) << name;
        EXPECT_FALSE(Promo_Image::LoadSprite(name)) << name;
    }
    // Four names, each refused twice, once through showPopUp and once through LoadSprite, make 8
    // lines.
    EXPECT_EQ(log.CountContaining("promotion picture name refused"), 8);
}

TEST_F(PromoImageTest, AllVisitedShowsNothingAndEveryCallReturns) {
    Start();
    CacheFor(3);
    Links(3);
    for (int i = 0; i < 3; ++i) tf::PlayerPrefs::SetInt("Imageclick_" + std::to_string(i), 1);
    // Each visited draw adds one to clicked and the call draws again until the count reaches the
    // number of promotions, here 3. Without that bound a call with everything visited would never
    // return.
    promo->showPopUp();
    EXPECT_EQ(promo->clicked, 3);
    // Past the number of promotions, each call ends at its first visited draw.
    for (int i = 0; i < 5; ++i) promo->showPopUp();
    // The count carries over between calls: 3 from the first, then one for each of the five
    // others, 3 + 5 = 8.
    EXPECT_EQ(promo->clicked, 8);
    EXPECT_FALSE(PopUpShown(promo));
}

TEST_F(PromoImageTest, WithOneOfTwoVisitedOnlyTheOtherIsShownUntilTheVisitedDrawsAddUp) {
    Start();
    CacheFor(2);
    Links(2);
    tf::PlayerPrefs::SetInt("Imageclick_0", 1);
    int shown = 0, empty = 0;
    for (int call = 0; call < 40; ++call) {
        const int before = promo->clicked;
        // Closes what an earlier call left open, so that PopUpShown below speaks for this call
        // alone.
        promo->destroyPopUp();
        promo->showPopUp();
        if (PopUpShown(promo)) {
            ++shown;
            EXPECT_EQ(promo->random_No, 1);
        } else {
            ++empty;
            // Only once two visited draws have added up does a call give up.
            EXPECT_GE(promo->clicked, 2);
            EXPECT_GT(promo->clicked, before);
        }
    }
    // Both outcomes hang on random draws; 40 calls make it very unlikely that one of them never
    // turns up.
    EXPECT_GT(shown, 0);
    EXPECT_GT(empty, 0);
}

TEST_F(PromoImageTest, DrawsStayWithinTheShorterOfTheTwoLists) {
    Start();
    CacheFor(3);
    // One store link against three image addresses and three cached pictures: the shorter list has
    // length 1, so 0 is the only valid draw. A draw over the image list could give 1 or 2, with no
    // store link to open.
    promo->store_Ids = std::vector<std::string>{"market://details?id=only"};
    promo->img_Links = std::vector<std::string>{"a", "b", "c"};
    for (int i = 0; i < 30; ++i) {
        promo->showPopUp();
        EXPECT_EQ(promo->random_No, 0);
        promo->playLink("");
        // playLink has just marked position 0 as visited; removing the mark lets the next round
        // offer it again, so that 30 rounds open 30 links.
        tf::PlayerPrefs::DeleteKey("Imageclick_0");
    }
    EXPECT_EQ(opened.size(), 30u);
}

TEST_F(PromoImageTest, PlayLinkOpensStorePagesOnlyAndMarksThePromotionVisited) {
    struct Case {
        const char* link;
        bool opens;
    };
    const Case cases[] = {
        {"market://details?id=com.example.other", true},
        {"https://store.example.invalid/app", true},
        {"http://store.example.invalid/app", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"intent://x#Intent;end", false},
        {"", false},
    };
    Start();
    CacheFor(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        opened.clear();
        // The case before left position 0 marked as visited, and with that mark the pop-up would
        // not show for this link.
        tf::PlayerPrefs::DeleteKey("Imageclick_0");
        promo->store_Ids = std::vector<std::string>{c.link};
        promo->img_Links = std::vector<std::string>{"x"};
        promo->showPopUp();
        ASSERT_TRUE(PopUpShown(promo));
        // The argument has no effect: the link opened is the one in store_Ids at the drawn
        // position, so showPopUp has to come first.
        promo->playLink("ignored");
        EXPECT_EQ(opened, c.opens ? std::vector<std::string>{c.link} : std::vector<std::string>{});
        // The mark is set even when the link is refused, so a promotion with a link that cannot
        // open is not offered again either.
        EXPECT_EQ(tf::PlayerPrefs::GetInt("Imageclick_0"), 1);
        EXPECT_FALSE(PopUpShown(promo));
        promo->showPopUp();  // visited: never offered again
        EXPECT_FALSE(PopUpShown(promo));
    }
}

}  // namespace
}  // namespace game::test
