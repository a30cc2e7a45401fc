/*
 * Checks the KRA filter and fill configuration code by turning adjustments into XML and back,
 * reading hand-written XML, and drawing pattern and gradient fills into small RGBA buffers. The
 * helpers at the top build lookup tables and XML fragments, so each test spells out just the part
 * it varies. Two styles of failure are pinned: ParseAdjustment and EncodeAdjustment throw with an
 * exact message, while the fill functions return an empty optional or false. The last test goes
 * through whole archives with KraExchange, where a refused configuration becomes an import note on
 * the layer but a missing one fails the import.
 */
#include "io/kra/KraAdjustments.h"

#include <gtest/gtest.h>

#include "composite/PreparedAdjustment.h"
#include "io/IoTestSupport.h"
#include "io/kra/KraArchive.h"
#include "io/kra/KraExchange.h"
#include "io/kra/KraImportNotes.h"
#include "io/kra/KraImporter.h"

namespace zamo::kra {
namespace {

using Lut = std::vector<uint8_t>;

// The table that maps each value to itself, which stands for a channel left unedited. The counter
// is an int because a uint8_t would wrap at 255 and never end the loop.
Lut Identity() {
    Lut lut(256);
    for (int i = 0; i < 256; ++i) lut[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    return lut;
}

// A table that wraps modulo 256, so it has jumps that a smooth curve would not. Ramp(3, 7) gives 7
// for 0 and 0 for 83 (83 * 3 + 7 = 256); Ramp(255, 0) gives 0, 255, 254 and so on downwards. The
// arguments must not be negative, or the remainder could be negative too.
Lut Ramp(int a, int b) {
    Lut lut(256);
    for (int i = 0; i < 256; ++i) lut[static_cast<size_t>(i)] = static_cast<uint8_t>((i * a + b) % 256);
    return lut;
}

// Takes the three tables by value and moves them in. Their sizes are not checked here, which lets
// the refusal test pass tables of 3 and 0 entries.
Adjustment Tables(AdjustmentKind kind, Lut r, Lut g, Lut b) {
    Adjustment a;
    a.Kind = kind;
    a.LutR = std::move(r), a.LutG = std::move(g), a.LutB = std::move(b);
    return a;
}

// Wraps a body in the params element that ParseAdjustment expects. The body goes in unescaped, so
// it must already be XML. The version has to be the one the filter expects (1 for perchannel and
// brightnesscontrast, 2 for gradientmap, 0 for hsvadjustment), or the version error hides whatever
// the body was meant to show.
std::string Params(int version, const std::string& body) {
    return "<!DOCTYPE params><params version=\"" + std::to_string(version) + "\">" + body + "</params>";
}

// Points are written as "x,y;" pairs with both coordinates in 0..1.
std::string Curve(const std::string& points) { return "<param name=\"curve0\">" + points + "</param>"; }

// Each case is encoded, then parsed from the encoder's own filter name and XML. All fields are
// compared whatever the kind, so a value leaking into a field the kind does not use would show as
// well.
TEST(KraAdjustmentsTest, EveryModelledKindRoundTripsExactly) {
    Adjustment hsl;
    hsl.Kind = AdjustmentKind::HueSaturation;
    hsl.Hue = -120, hsl.Saturation = 40, hsl.Lightness = -7;
    Adjustment bc;
    bc.Kind = AdjustmentKind::BrightnessContrast;
    bc.Brightness = 12.5f, bc.Contrast = -30;
    const Adjustment cases[] = {
        Tables(AdjustmentKind::Curves, Identity(), Identity(), Identity()),
        Tables(AdjustmentKind::GradientMap, Ramp(3, 7), Ramp(255, 0), Identity()),
        hsl,
        bc,
    };
    for (const Adjustment& a : cases) {
        const KraAdjustmentConfig config = KraAdjustments::EncodeAdjustment(a);
        SCOPED_TRACE(config.FilterName);
        // The version travels beside the XML, and a layer entry in an archive states it
        // separately, so it is checked on its own here.
        EXPECT_EQ(config.FilterVersion, KraAdjustments::ExpectedVersion(config.FilterName));
        const Adjustment back = KraAdjustments::ParseAdjustment(config.FilterName, config.Xml);
        EXPECT_EQ(back.Kind, a.Kind);
        EXPECT_EQ(back.LutR, a.LutR);
        EXPECT_EQ(back.LutG, a.LutG);
        EXPECT_EQ(back.LutB, a.LutB);
        // The floats are compared exactly. 12.5 and -30 have exact binary forms, so any difference
        // comes from the text they pass through and not from the test's own constants.
        EXPECT_EQ(std::tie(back.Hue, back.Saturation, back.Lightness, back.Brightness, back.Contrast),
                  std::tie(a.Hue, a.Saturation, a.Lightness, a.Brightness, a.Contrast));
    }
    const KraAdjustmentConfig curves =
        KraAdjustments::EncodeAdjustment(Tables(AdjustmentKind::Curves, Identity(), Identity(), Identity()));
    // A round trip alone would still pass if writer and reader changed their format together, so
    // the text itself is pinned: 8 transfers, and points with nine decimals. The second point is
    // 1/255 = 0.003921569.
    EXPECT_NE(curves.Xml.find("<param name=\"nTransfers\">8</param><param name=\"curve0\">0.000000000,0.000000000;"
                              "0.003921569,0.003921569;"),
              std::string::npos);
    // A neutral brightness/contrast reads back from its transfer alone.
    bc.Brightness = 0, bc.Contrast = 0;
    // The identity transfer in 16-bit samples, comma separated with no trailing comma. Multiplying
    // by 257 spreads 0..255 over the full range: 1 becomes 257 and 255 becomes 65535.
    std::string transfer;
    for (int i = 0; i < 256; ++i) transfer += (i ? "," : "") + std::to_string(i * 257);
    const Adjustment fromTransfer = KraAdjustments::ParseAdjustment(
        "brightnesscontrast", Params(1, "<param name=\"transfer\">" + transfer + "</param>"));
    EXPECT_EQ(fromTransfer.Brightness, 0);
    EXPECT_EQ(fromTransfer.Contrast, 0);
}

// Krita 5.1.5 has no brightness/contrast filter (a layer naming one draws
// nothing there, a mask naming one fails to load): brightness/contrast is
// written as the colour channels' curve the compositor draws it with, which
// Krita reads without the settings kept beside it.
TEST(KraAdjustmentsTest, BrightnessContrastIsWrittenAsTheCurveItDrawsWith) {
    // The first element names std::pair so that the list's type can be deduced; the braces after
    // it then convert to the same type. The last pair is a strong setting, where many values may
    // clamp at the ends of the table.
    for (const auto& [brightness, contrast] : {std::pair{40.0f, 25.0f}, {-60.0f, -30.0f}, {150.0f, 100.0f}}) {
        SCOPED_TRACE(testing::Message() << brightness << " " << contrast);
        Adjustment bc;
        bc.Kind = AdjustmentKind::BrightnessContrast;
        bc.Brightness = brightness, bc.Contrast = contrast;
        const KraAdjustmentConfig config = KraAdjustments::EncodeAdjustment(bc);
        EXPECT_EQ(config.FilterName, "perchannel");
        std::string curvesOnly = config.Xml;
        // Cuts the two kept settings out of the XML, leaving what a reader that ignores them would
        // use. The search stops before the name's closing quote, and the 8 added is the length of
        // "</param>", so the closing tag goes too. The assertion comes first because erase throws
        // when given npos.
        for (const char* kept : {"durvBrightness", "durvContrast"}) {
            const size_t start = curvesOnly.find(std::string("<param name=\"") + kept);
            ASSERT_NE(start, std::string::npos);
            curvesOnly.erase(start, curvesOnly.find("</param>", start) + 8 - start);
        }
        // With the settings gone the same XML parses as plain Curves; with them present it reads
        // back as BrightnessContrast, as the round trip above shows. The settings therefore decide
        // the kind, and the curves must carry the look by themselves.
        const Adjustment asKrita = KraAdjustments::ParseAdjustment(config.FilterName, curvesOnly);
        ASSERT_EQ(asKrita.Kind, AdjustmentKind::Curves);
        // The expected table comes from the compositor's own function, so a change there that the
        // encoder does not follow fails here. It is copied into a vector to compare with the
        // parsed tables.
        const std::array<uint8_t, 256> drawn = PreparedAdjustment::BrightnessContrastLut(brightness, contrast);
        const Lut expected(drawn.begin(), drawn.end());
        EXPECT_EQ(asKrita.LutR, expected);
        EXPECT_EQ(asKrita.LutG, expected);
        EXPECT_EQ(asKrita.LutB, expected);
    }
}

// Colour fills as Krita writes their configuration: an RGB colour, an
// empty colour element (Krita's default, which it draws as opaque black),
// and colours this reader cannot take.
TEST(KraAdjustmentsTest, ColourFillsReadAsKritaDrawsThem) {
    // The colour is a document of its own inside CDATA, so the outer parse sees it as text and it
    // has to be parsed a second time.
    const auto config = [](const std::string& color) {
        return "<!DOCTYPE params>\n<params version=\"1\">\n <param type=\"string\" name=\"color\"><![CDATA[<!DOCTYPE "
               "color>\n<color>\n" +
               color + "</color>\n]]></param>\n</params>\n";
    };
    // An empty optional means the colour could not be taken, which differs from the empty colour
    // element, whose answer is opaque black. Channels round to nearest: 0.5 * 255 = 127.5 gives
    // 128.
    const struct {
        std::string Xml;
        std::optional<Rgba> Color;
    } cases[] = {
        {config(" <RGB r=\"1\" space=\"sRGB IEC61966-2.1\" b=\"0\" g=\"0.5\"/>\n"), Rgba{255, 128, 0, 255}},
        {config(""), Rgba{0, 0, 0, 255}},
        {config(" <Gray g=\"0.5\"/>\n"), std::nullopt},
        {"<params version=\"1\"></params>", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Xml);
        EXPECT_EQ(KraAdjustments::ParseColorGenerator(c.Xml), c.Color);
    }
}

// Pattern fills as Krita writes their configuration name their pattern
// (a resource of Krita's own, whose pixels are not in the file) by its shown
// name or its resource file.
TEST(KraAdjustmentsTest, PatternFillsNameTheirPattern) {
    const auto config = [](const std::string& params) {
        return "<!DOCTYPE params>\n<params version=\"1\">\n" + params + "</params>\n";
    };
    const auto param = [](const std::string& name, const std::string& value) {
        return " <param name=\"" + name + "\" type=\"string\"><![CDATA[" + value + "]]></param>\n";
    };
    // The shown name wins over the file name when there is one. In a "$$$/" value it is the text
    // after the equals sign, so "…YellowMums=Yellow Mums" gives "Yellow Mums"; without an equals
    // sign there is no shown name and fileName is used. Neither parameter, or XML that does not
    // parse, gives an empty optional and no exception.
    const struct {
        std::string Xml;
        std::optional<std::string> Name;
    } cases[] = {
        {config(param("fileName", "01_canvas.png") + param("pattern", "01_canvas.png")), "01_canvas.png"},
        {config(param("fileName", "b2fd.pat") + param("pattern", "$$$/Patterns/Defaults/YellowMums=Yellow Mums")),
         "Yellow Mums"},
        {config(param("fileName", "b2fd.pat") + param("pattern", "$$$/Patterns/Untitled")), "b2fd.pat"},
        {config(param("transform_scale_x", "1")), std::nullopt},
        {"<params", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Xml);
        EXPECT_EQ(KraAdjustments::PatternGeneratorName(c.Xml), c.Name);
    }
}

// A pattern fill draws its pattern under its configuration's offset, scales
// and turn, blended between texels; what Krita's generator would turn out
// of the plane or shear is left undrawn, as is a pattern too small for its
// size.
TEST(KraAdjustmentsTest, PatternFillsDrawTheirPatternUnderTheirTransform) {
    // Uses one scale for both axes and appends extra parameters as they are, so a case can add an
    // offset, shear or turn to an otherwise drawable configuration.
    const auto config = [](const std::string& sx, const std::string& extra = "") {
        return "<params version=\"1\"><param name=\"transform_scale_x\">" + sx +
               "</param><param name=\"transform_scale_y\">" + sx + "</param>" + extra + "</params>";
    };
    // A 2 x 1 pattern: an opaque red texel and a clear one.
    const std::vector<uint8_t> pattern{200, 0, 0, 255, 0, 0, 0, 0};
    // Four RGBA pixels filled with 7, a value the expected output does not contain, so a byte left
    // unwritten shows up.
    std::vector<uint8_t> pixels(4 * 4, 7);
    // An offset of 1 moves the pattern right, so output pixel x shows texel x - 1, repeating every
    // 2. Pixel 0 looks up texel -1, which must wrap to the clear texel 1 and not run off the front
    // of the pattern.
    ASSERT_TRUE(KraAdjustments::DrawPatternGenerator(config("1", "<param name=\"transform_offset_x\">1</param>"),
                                                     pattern, 2, 1, 4, 1, pixels));
    EXPECT_EQ(pixels, (std::vector<uint8_t>{0, 0, 0, 0, 200, 0, 0, 255, 0, 0, 0, 0, 200, 0, 0, 255}));
    // Half-way between the two at twice the size: the colour of the one
    // with alpha, at half its alpha.
    ASSERT_TRUE(KraAdjustments::DrawPatternGenerator(config("2"), pattern, 2, 1, 2, 1, pixels));
    // Only two pixels are asked for, so just the first 8 bytes are compared; a buffer longer than
    // needed is accepted. Pixel 1 falls at texel 0.5, where the alpha is 255 / 2, rounded to 128.
    // Red stays 200 because the clear texel has no weight in the colour; a plain average would
    // darken it to 100.
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 8),
              (std::vector<uint8_t>{200, 0, 0, 255, 200, 0, 0, 128}));
    // A scale of 0 cannot be inverted, and at 1e-300 pixel 1 would land on texel 1e300, far beyond
    // any integer index. A nan fails ordinary comparisons, so it needs catching too. The rest are
    // a shear, a turn out of the plane and XML that breaks off.
    for (const std::string& xml :
         {config("0"), config("1e-300"), config("1", "<param name=\"transform_shear_x\">0.5</param>"),
          config("1", "<param name=\"transform_rotation_x\">30</param>"), config("nan"), std::string("<params")}) {
        SCOPED_TRACE(xml);
        // A fresh buffer for each case shows that a refusal writes nothing, so the caller's pixels
        // stay as they were.
        std::vector<uint8_t> untouched(4 * 4, 7);
        EXPECT_FALSE(KraAdjustments::DrawPatternGenerator(xml, pattern, 2, 1, 4, 1, untouched));
        EXPECT_EQ(untouched, std::vector<uint8_t>(4 * 4, 7));
    }
    // A 2 x 1 pattern needs 8 bytes and gets 4. The configuration is otherwise drawable, so the
    // refusal comes from the pattern's length.
    EXPECT_FALSE(KraAdjustments::DrawPatternGenerator(config("1"), std::span(pattern).first(4), 2, 1, 4, 1, pixels));
}

// Compares whole messages, since the importer passes them on in the notes it leaves on layers. It
// covers the reader first, then the encoder.
TEST(KraAdjustmentsTest, WhatCannotBeRepresentedIsRefused) {
    struct Case {
        std::string filter;
        std::string xml;
        std::string message;
    };
    const std::string identity = "0,0;1,1;";
    // Each configuration is right up to the one point it tests. The perchannel case with six
    // transfers has identities in curves 0 to 4, so the error names channel 5, whose curve starts
    // at 0.5. "0,0;0,1;" repeats x = 0 and so is not strictly ordered, "0;1,1;" lacks a y, and a
    // hue of 181 is one past the limit.
    const Case cases[] = {
        {"perchannel", "<nope/>", "Malformed KRA filter configuration: missing <params>"},
        {"perchannel", "<params version=\"x\"/>", "Invalid KRA filter configuration version"},
        {"perchannel", "<params", "Malformed KRA filter configuration: Error parsing start element tag"},
        {"perchannel", Params(2, ""), "Unsupported KRA perchannel filter configuration version 2 (expected 1)"},
        {"blur", Params(1, ""), "Unsupported KRA adjustment filter 'blur'"},
        {"perchannel", Params(1, "<param name=\"nTransfers\">5</param>"),
         "Unsupported KRA perchannel layout with 5 transfers"},
        {"perchannel",
         Params(1, "<param name=\"nTransfers\">6</param>" + Curve(identity) + "<param name=\"curve1\">" + identity +
                       "</param><param name=\"curve2\">" + identity + "</param><param name=\"curve3\">" + identity +
                       "</param><param name=\"curve4\">" + identity +
                       "</param><param name=\"curve5\">0,0.5;1,1;</param>"),
         "Unsupported KRA perchannel edit in alpha/HSL virtual channel 5"},
        {"perchannel", Params(1, "<param name=\"nTransfers\">3</param>" + Curve("0,0;0,1;")),
         "KRA curve requires at least two strictly ordered points"},
        {"perchannel", Params(1, "<param name=\"nTransfers\">3</param>" + Curve("0;1,1;")),
         "Malformed KRA curve point"},
        {"perchannel", Params(1, "<param name=\"nTransfers\">3</param>" + Curve("0,0;1,1.5;")),
         "KRA curve point is outside normalized finite bounds"},
        {"hsvadjustment", Params(0, "<param name=\"colorize\">1</param>"),
         "Only non-colorized Krita HSL adjustment mode is supported"},
        {"hsvadjustment",
         Params(0, "<param name=\"h\">181</param><param name=\"s\">0</param><param name=\"v\">0</param>"),
         "KRA HSL adjustment values are outside supported ranges"},
        {"brightnesscontrast", Params(1, "<param name=\"transfer\">0,65535</param>"),
         "KRA Brightness/Contrast transfer requires 256 samples, got 2"},
        {"gradientmap", Params(2, "<param name=\"colorMode\">1</param>"),
         "Only Krita Gradient Map blend color mode is supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(test::MessageOf([&] { KraAdjustments::ParseAdjustment(c.filter, c.xml); }), c.message);
    }
    // The encoder checks the range itself, with its own wording, so a value the reader would
    // refuse is not written.
    Adjustment hsl;
    hsl.Kind = AdjustmentKind::HueSaturation;
    hsl.Hue = 181;
    EXPECT_EQ(test::MessageOf([&] { KraAdjustments::EncodeAdjustment(hsl); }),
              "KRA Hue/Saturation values must be hue -180..=180 and saturation/lightness -100..=100");
    // The message lists the table sizes in the order red, green, blue, including the two wrong
    // ones.
    EXPECT_EQ(test::MessageOf(
                  [] { KraAdjustments::EncodeAdjustment(Tables(AdjustmentKind::Curves, Lut(3), Identity(), Lut{})); }),
              "KRA Curves requires exactly 256 entries in every LUT (got 3, 256, 0)");
    // These adjustments carry nothing but their kind, so the refusal depends on the kind and not
    // on any settings.
    for (AdjustmentKind kind : {AdjustmentKind::Vibrance, AdjustmentKind::ColorBalance, AdjustmentKind::ChannelMixer,
                                AdjustmentKind::SelectiveColor}) {
        Adjustment a;
        a.Kind = kind;
        EXPECT_EQ(test::MessageOf([&] { KraAdjustments::EncodeAdjustment(a); }),
                  "KRA adjustment layers cannot hold vibrance, colour balance, channel mixer or selective colour");
    }
    Adjustment blackWhite;
    blackWhite.Kind = AdjustmentKind::BlackWhite;
    EXPECT_EQ(test::MessageOf([&] { KraAdjustments::EncodeAdjustment(blackWhite); }),
              "KRA adjustment layers cannot hold black & white");
    // A gradient of black to white maps every value to itself.
    const std::string gradient =
        "<gradient><stop offset=\"0\"><RGB r=\"0\" g=\"0\" b=\"0\"/></stop><stop offset=\"1\"><RGB r=\"1\" g=\"1\" "
        "b=\"1\"/></stop></gradient>";
    // Table entry i is the gradient's colour at i / 255: entry 51 lies at 0.2, and 0.2 * 255 gives
    // 51 again. The gradient is XML within XML, so it is held in CDATA.
    const Adjustment map = KraAdjustments::ParseAdjustment(
        "gradientmap",
        Params(2, "<param name=\"colorMode\">0</param><param type=\"string\" name=\"gradientXML\"><![CDATA[" +
                      gradient + "]]></param>"));
    EXPECT_EQ(map.LutR, Identity());
}

// A gradient fill's configuration as Krita writes it, with what varies.
std::string GradientConfig(const std::string& shape, const std::string& segments, const std::string& repeat = "none") {
    // The axis runs from x = 0 to x = 10 in pixels, so pixel x lies at offset x / 10 and an image
    // 11 pixels wide reaches both ends exactly.
    return "<params version=\"1\">"
           "<param name=\"shape\">" +
           shape + "</param><param name=\"repeat\">" + repeat +
           "</param>"
           "<param name=\"reverse\">false</param>"
           "<param name=\"start_position_x\">0</param><param name=\"start_position_x_units\">pixels</param>"
           "<param name=\"start_position_y\">0</param><param name=\"start_position_y_units\">pixels</param>"
           "<param name=\"end_position_coordinate_system\">cartesian</param>"
           "<param name=\"end_position_x\">10</param><param name=\"end_position_x_units\">pixels</param>"
           "<param name=\"end_position_x_positioning\">absolute</param>"
           "<param name=\"end_position_y\">0</param><param name=\"end_position_y_units\">pixels</param>"
           "<param name=\"end_position_y_positioning\">absolute</param>"
           "<param name=\"gradient\"><![CDATA[<gradient type=\"segment\">" +
           segments +
           "</gradient>]]></param>"
           "</params>";
}

// The range argument holds the offsets and end alphas as ready-made attributes, and the colours
// are attributes of an RGB element. The default kinds are all 0, the combination that is drawn;
// the refusal cases below set one of them to 1.
std::string Segment(const std::string& range, const std::string& from, const std::string& to,
                    const std::string& kinds =
                        "interpolation=\"0\" color-interpolation=\"0\" start-type=\"0\" "
                        "end-type=\"0\"") {
    return "<segment " + range + " " + kinds + "><start><RGB " + from + "/></start><end><RGB " + to +
           "/></end></segment>";
}

// Segments blend about their midpoint (an offset of the whole gradient),
// with their colours weighted by alpha; what is drawn otherwise is refused.
TEST(KraAdjustmentsTest, GradientFillsDrawTheirSegmentsAndRefuseOtherKinds) {
    const std::string red = "r=\"1\" g=\"0\" b=\"0\"", blue = "r=\"0\" g=\"0\" b=\"1\"",
                      green = "r=\"0\" g=\"1\" b=\"0\"";
    // Two segments that meet at 0.5. In the first, the midpoint 0.3 pulls the even mix to pixel 3,
    // where a straight blend would already be 0.6 blue. In the second, pixel 7 has alpha 0.6 * 1 +
    // 0.4 * 0.5 = 0.8; dividing the weighted colours by it gives green 0.2 / 0.8 = 0.25, or 64,
    // and blue 0.6 / 0.8 = 0.75, or 191.
    const std::string two =
        Segment("start-offset=\"0\" middle-offset=\"0.3\" end-offset=\"0.5\" start-alpha=\"1\" end-alpha=\"1\"", red,
                blue) +
        Segment("start-offset=\"0.5\" middle-offset=\"0.75\" end-offset=\"1\" start-alpha=\"1\" end-alpha=\"0.5\"",
                blue, green);
    std::vector<uint8_t> pixels(11 * 1 * 4);
    ASSERT_TRUE(KraAdjustments::DrawGradientGenerator(GradientConfig("linear", two), 11, 1, pixels));
    const auto at = [&](size_t x) { return std::vector<uint8_t>(pixels.begin() + x * 4, pixels.begin() + x * 4 + 4); };
    EXPECT_EQ(at(0), (std::vector<uint8_t>{255, 0, 0, 255}));
    // 0.3 of the way: half-way from red to blue.
    EXPECT_EQ(at(3), (std::vector<uint8_t>{128, 0, 128, 255}));
    // Offset 0.5 belongs to the end of one segment and the start of the next. Both are opaque blue
    // there, so the result does not depend on which one is picked.
    EXPECT_EQ(at(5), (std::vector<uint8_t>{0, 0, 255, 255}));
    // Four tenths of the way from opaque blue to half-clear green: a fifth
    // of green against three fifths of blue, at 0.8 alpha.
    EXPECT_EQ(at(7), (std::vector<uint8_t>{0, 64, 191, 204}));
    // The last pixel sits at offset 1 exactly, which must still count as inside the last segment.
    // Its alpha of 0.5 rounds to 128, and the green stays at full strength because the colour is
    // not stored multiplied by alpha.
    EXPECT_EQ(at(10), (std::vector<uint8_t>{0, 255, 0, 128}));

    // One segment of the kind drawn above, so that each refusal below comes from the one thing its
    // case changes.
    const std::string plain = Segment(
        "start-offset=\"0\" middle-offset=\"0.5\" end-offset=\"1\" start-alpha=\"1\" end-alpha=\"1\"", red, blue);
    const struct {
        const char* What;
        std::string Config;
    } refused[] = {
        {"radial", GradientConfig("radial", plain)},
        {"a repeat it does not know", GradientConfig("linear", plain, "mirror")},
        {"curved blending",
         GradientConfig("linear", Segment("start-offset=\"0\" middle-offset=\"0.5\" end-offset=\"1\" "
                                          "start-alpha=\"1\" end-alpha=\"1\"",
                                          red, blue,
                                          "interpolation=\"1\" color-interpolation=\"0\" start-type=\"0\" "
                                          "end-type=\"0\""))},
        {"the painter's colour",
         GradientConfig("linear", Segment("start-offset=\"0\" middle-offset=\"0.5\" end-offset=\"1\" "
                                          "start-alpha=\"1\" end-alpha=\"1\"",
                                          red, blue,
                                          "interpolation=\"0\" color-interpolation=\"0\" start-type=\"1\" "
                                          "end-type=\"0\""))},
        {"no segments", GradientConfig("linear", "")},
        {"malformed", "<params version=\"1\"><param name=\"shape\">linear"},
    };
    // The buffer still holds 11 x 1 pixels, so its size is not what causes these refusals.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.What);
        EXPECT_FALSE(KraAdjustments::DrawGradientGenerator(c.Config, 11, 1, pixels));
    }
    // Pixels too few for the size asked.
    EXPECT_FALSE(KraAdjustments::DrawGradientGenerator(GradientConfig("linear", plain), 12, 1, pixels));
}

// First an adjustment layer with a mask goes out and back through a whole archive, then two
// archives built by hand show which faults the import survives.
TEST(KraAdjustmentsTest, AdjustmentLayersRoundTripAndUnrepresentableOnesStillOpen) {
    auto back = Layer::WithPixels("Back", 8, 4, test::NoiseImage(8, 4, 1), LayerType::Raster);
    back->Id = 1;
    auto curves = Layer::NewTransparent("Curves", 8, 4);
    curves->Id = 2;
    curves->Adjustment = Tables(AdjustmentKind::Curves, Ramp(1, 9), Identity(), Identity());
    // One byte for each pixel of the 8 x 4 canvas, all 0 except index 5, the sixth pixel of the
    // top row. A single odd value off the corner would expose a shifted or transposed mask.
    curves->Mask = std::vector<uint8_t>(32, 0);
    (*curves->Mask)[5] = 200;
    curves->MaskBounds = LayerMaskBounds{0, 0, 4, 8};
    MemorySink sink;
    KraExchange().SaveKraToStream({back, curves}, 8, 4, test::NoiseImage(8, 4, 2), "a", sink, std::nullopt);
    const KraImportResult result = KraExchange().ImportKraDocumentFromBytes(sink.Bytes());
    // Asserted, not just expected, because the next line indexes the second layer. The order is
    // the one saved, so index 1 is the curves layer.
    ASSERT_EQ(result.Layers.size(), 2u);
    const Layer& layer = *result.Layers[1];
    ASSERT_TRUE(layer.Adjustment);
    EXPECT_EQ(layer.Adjustment->LutR, curves->Adjustment->LutR);
    EXPECT_EQ(layer.Mask, curves->Mask);
    // A layer that came through whole has no list of notes at all, rather than an empty one.
    EXPECT_FALSE(layer.ImportNotes);

    // A colorized HSL layer written elsewhere keeps its place with a note.
    KraArchiveWriter zip;
    // The layer's filename "f" ties it to the member f.filterconfig added next, and filterversion
    // 0 matches the version inside that member, so the colorize setting is the reason for the
    // refusal.
    zip.Add("maindoc.xml",
            std::string_view("<DOC><IMAGE width=\"2\" height=\"1\"><layers><layer name=\"Tint\" filename=\"f\" "
                             "nodetype=\"adjustmentlayer\" filtername=\"hsvadjustment\" filterversion=\"0\"/>"
                             "</layers></IMAGE></DOC>"));
    // Here the flag is written "true", while the refusal table above writes "1"; both count as
    // set.
    zip.Add("d/layers/f.filterconfig", Params(0, "<param name=\"colorize\">true</param>"));
    const KraImportResult tinted = KraExchange().ImportKraDocumentFromBytes(zip.Finish());
    ASSERT_EQ(tinted.Layers.size(), 1u);
    // The layer stays in the list without an adjustment, so it has no effect on what lies below it
    // but keeps its name and place.
    EXPECT_FALSE(tinted.Layers[0]->Adjustment);
    // A note is a key, a colon, the layer's name, "->" and then the parser's message unchanged.
    // Describe turns that into the sentence checked next, so the two formats have to change
    // together.
    EXPECT_EQ(tinted.Layers[0]->ImportNotes,
              (std::vector<std::string>{
                  "kra.adjustment.unparsed:Tint->Only non-colorized Krita HSL adjustment mode is supported"}));
    EXPECT_EQ(KraImportNotes::Describe(tinted.Layers[0]->ImportNotes->front()),
              "KRA adjustment layer 'Tint': Only non-colorized Krita HSL adjustment mode is supported; imported as a "
              "pass-through layer.");
    // The same layer, but with no f.filterconfig in the archive. Settings that cannot be
    // represented cost one layer its adjustment; settings that are absent make the archive
    // malformed and stop the import.
    KraArchiveWriter missing;
    missing.Add("maindoc.xml",
                std::string_view("<DOC><IMAGE width=\"2\" height=\"1\"><layers><layer name=\"Tint\" filename=\"f\" "
                                 "nodetype=\"adjustmentlayer\" filtername=\"hsvadjustment\"/></layers></IMAGE></DOC>"));
    EXPECT_EQ(test::MessageOf([&] { KraExchange().ImportKraDocumentFromBytes(missing.Finish()); }),
              "Malformed KRA adjustment layer 'Tint' is missing f.filterconfig");
}

}  // namespace
}  // namespace zamo::kra
