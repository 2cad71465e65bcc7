// hardpoints view, run as a user runs it; the SVG is read back with a real
// XML parser.
#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <set>

#include "cli/tool_fixture.h"
#include "model/test_model_files.h"
#include "model/test_models.h"

namespace {

// What the picture holds, per pane: the hardpoints with a marker and the
// current one.
struct Picture {
  bool wellFormed = false;
  std::string error;
  std::map<std::string, std::multiset<int>> markers;  // pane id -> indices
  std::map<std::string, int> current;                 // pane id -> index
  int ghosts = 0;
  std::vector<std::string> texts;
  std::vector<std::string> captions;  // of texts, those that name no hardpoint
  // Of texts, those drawn over their outline in the pane's background.
  std::vector<std::string> haloed;
  std::string title;
  std::map<std::string, int> hulls;  // pane id -> the hull's pictures there
  int hiddenMarkers = 0;             // drawn faded: the hull hides them
};

Picture Parse(const std::string& svg) {
  struct State {
    Picture picture;
    std::string text;
    bool inText = false;
    bool inCaption = false;
    bool inTitle = false;
    bool inHalo = false;
    std::string background;  // of the pane being read
    std::string pane;        // the id of the pane being read
  } state;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        auto& s = *static_cast<State*>(data);
        std::map<std::string, std::string> a;
        for (int i = 0; attributes[i]; i += 2) a[attributes[i]] = attributes[i + 1];
        if (std::string(name) == "g" && a["class"] == "pane") {
          s.background.clear();
          s.pane = a["id"];
        }
        if (std::string(name) == "image" && a["class"] == "hull" &&
            a["href"].rfind("data:image/png;base64,", 0) == 0)
          ++s.picture.hulls[s.pane];
        if (std::string(name) == "rect" && s.background.empty()) s.background = a["fill"];
        if (std::string(name) == "text" || std::string(name) == "title") {
          s.inText = std::string(name) == "text";
          s.inTitle = !s.inText;
          s.inCaption = a["class"] == "caption";
          s.inHalo = a["paint-order"] == "stroke" && !s.background.empty() &&
                     a["stroke"] == s.background && std::stod("0" + a["stroke-width"]) >= 2;
          s.text.clear();
        }
        if (std::string(name) != "circle") return;
        const std::string& kind = a["class"];
        if (kind == "ghost") ++s.picture.ghosts;
        if (kind == "marker hidden") ++s.picture.hiddenMarkers;
        if (kind != "marker" && kind != "marker current" && kind != "marker hidden") return;
        const int index = std::stoi(a["data-index"]);
        s.picture.markers[a["data-pane"]].insert(index);
        if (kind == "marker current") s.picture.current[a["data-pane"]] = index;
      },
      [](void* data, const XML_Char* name) {
        auto& s = *static_cast<State*>(data);
        if (std::string(name) == "title") {
          s.inTitle = false;
          s.picture.title = s.text;
        }
        if (std::string(name) != "text") return;
        s.inText = false;
        s.picture.texts.push_back(s.text);
        if (s.inCaption) s.picture.captions.push_back(s.text);
        if (s.inHalo) s.picture.haloed.push_back(s.text);
      });
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
    auto& s = *static_cast<State*>(data);
    if (s.inText || s.inTitle) s.text.append(text, static_cast<std::size_t>(length));
  });
  state.picture.wellFormed =
      XML_Parse(parser, svg.data(), static_cast<int>(svg.size()), 1) == XML_STATUS_OK;
  if (!state.picture.wellFormed) state.picture.error = XML_ErrorString(XML_GetErrorCode(parser));
  XML_ParserFree(parser);
  return state.picture;
}

const char* const kPaneIds[] = {"top", "front", "side", "perspective"};

using ViewToolTest = ToolTest;

TEST_F(ViewToolTest, ExampleShipHasOneMarkerPerHardpointInEachPane) {
  const std::string ship = HARDPOINTS_EXAMPLES "/ship.iff";
  const ToolRun run =
      RunTool({"view", ship, "-o", Path("ship.svg"), "--select", "Turret", "--every-marker"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  const std::string svg = ReadFile(Path("ship.svg"));
  const Picture picture = Parse(svg);
  ASSERT_TRUE(picture.wellFormed) << picture.error;
  const std::multiset<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  for (const char* pane : kPaneIds) {
    SCOPED_TRACE(pane);
    EXPECT_EQ(picture.markers.at(pane), all);
    EXPECT_EQ(picture.current.at(pane), 3);  // Turret
  }
  EXPECT_EQ(picture.ghosts, 0);
  // The current name, in every pane, and it alone stays readable over what
  // it crosses.
  EXPECT_EQ(picture.haloed, std::vector<std::string>(std::size(kPaneIds), "Turret"));
  // The UTF-8 name comes through as text.
  EXPECT_NE(std::find(picture.texts.begin(), picture.texts.end(), "Cañón"), picture.texts.end());
  // Without -o the same picture goes to stdout.
  const ToolRun toStdout = RunTool({"view", ship, "--select", "Turret", "--every-marker"});
  EXPECT_EQ(toStdout.status, 0);
  EXPECT_EQ(toStdout.out, svg);
  // A mesh from standard input, the current one picked by its index.
  ToolEnvironment piped;
  piped.input = ReadFile(ship);
  const ToolRun fromStdin = RunTool({"view", "-", "--index", "3", "--every-marker"}, piped);
  ASSERT_EQ(fromStdin.status, 0) << fromStdin.err;
  const Picture again = Parse(fromStdin.out);
  ASSERT_TRUE(again.wellFormed) << again.error;
  EXPECT_EQ(again.markers, picture.markers);
  EXPECT_EQ(again.current, picture.current);
  // Drawn as the editor does, the side view shows each pair of hardpoints
  // mirrored left and right as one marker; the other panes keep all nine.
  const Picture thinned = Parse(RunTool({"view", ship, "--select", "Turret"}).out);
  ASSERT_TRUE(thinned.wellFormed) << thinned.error;
  for (const char* pane : kPaneIds) {
    SCOPED_TRACE(pane);
    const std::multiset<int>& shown = thinned.markers.at(pane);
    EXPECT_EQ(shown.size(), std::string(pane) == "side" ? 7u : 9u);
    EXPECT_TRUE(std::includes(all.begin(), all.end(), shown.begin(), shown.end()));
    EXPECT_EQ(thinned.current.at(pane), 3);
  }
  EXPECT_EQ(thinned.haloed, picture.haloed);
  // With no current one no name has a halo.
  const Picture none = Parse(RunTool({"view", ship}).out);
  ASSERT_TRUE(none.wellFormed) << none.error;
  EXPECT_FALSE(none.texts.empty());
  EXPECT_TRUE(none.haloed.empty());
}

// A drawing is shared: its title names the file, never the folders it lies in.
TEST_F(ViewToolTest, TheTitleNamesTheFileWithoutItsFolders) {
  const std::string ship = ReadFile(HARDPOINTS_EXAMPLES "/ship.iff");
  std::filesystem::create_directories(Path("home/user"));
  WriteFile(Path("home/user/Cañón ship.iff"), ship);
  ToolEnvironment piped;
  piped.input = ship;
  const struct {
    std::string file;
    std::string title;
  } cases[] = {
      {Path("home/user/Cañón ship.iff"), "Cañón ship.iff"},
      {"-", "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const ToolRun run = RunTool({"view", c.file}, piped);
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture picture = Parse(run.out);
    ASSERT_TRUE(picture.wellFormed) << picture.error;
    EXPECT_EQ(picture.title, c.title);
    EXPECT_EQ(run.out.find("home/user"), std::string::npos);
  }
}

// Names from a damaged file may hold markup and characters XML forbids;
// unusable values are left out and said so.
TEST_F(ViewToolTest, HostileNamesAndValuesStillMakeAWellFormedPicture) {
  mesh_bytes::Words nan = At(0, 0, 0);
  nan[3] = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN());
  WriteFile(Path("odd.iff"), Mesh({{"a<b>&\"c'", At(1, 2, 3)},
                                   {"ctl\x01\x1f", At(-1, 0, 0)},
                                   {"bad\xff\xfeutf", At(0, 5, 0)},
                                   {"nan", nan}}));
  const ToolRun run = RunTool({"view", Path("odd.iff"), "-o", Path("odd.svg")});
  ASSERT_EQ(run.status, 0) << run.err;
  const Picture picture = Parse(ReadFile(Path("odd.svg")));
  ASSERT_TRUE(picture.wellFormed) << picture.error;
  for (const char* pane : kPaneIds) {
    EXPECT_EQ(picture.markers.at(pane), (std::multiset<int>{0, 1, 2})) << pane;
  }
  EXPECT_TRUE(picture.current.empty());
  EXPECT_NE(std::find(picture.texts.begin(), picture.texts.end(), "a<b>&\"c'"),
            picture.texts.end());
  EXPECT_NE(
      std::find(picture.texts.begin(), picture.texts.end(), "1 left out: not finite or too large"),
      picture.texts.end());
}

// A crowded table: 300 hardpoints on one spot and one apart. By default each
// pane gives the spot one marker, as the editor draws it, and labels only
// where they fit; --every-marker gives every hardpoint its marker.
TEST_F(ViewToolTest, ACrowdedTableGetsOneMarkerPerCellUnlessEveryMarkerIsAsked) {
  constexpr int kCrowd = 300;
  std::vector<Point> points;
  for (int i = 0; i < kCrowd; ++i) points.push_back({"c" + std::to_string(i), At(1, 1, 1)});
  points.push_back({"apart", At(-5, -5, -5)});
  WriteFile(Path("crowd.iff"), Mesh(points));
  std::multiset<int> everyOne;
  for (int i = 0; i <= kCrowd; ++i) everyOne.insert(i);
  struct Case {
    std::vector<std::string> options;
    std::size_t markers;  // in each pane
    int current;          // -1: none
  } cases[] = {
      {{}, 2, -1},
      {{"--select", "c150"}, 3, 150},  // the current one is drawn as well
      {{"--every-marker"}, kCrowd + 1, -1},
      {{"--every-marker", "--index", "7"}, kCrowd + 1, 7},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"view", Path("crowd.iff")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(args.size() > 2 ? args[2] : "thinned");
    const ToolRun run = RunTool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture picture = Parse(run.out);
    ASSERT_TRUE(picture.wellFormed) << picture.error;
    for (const char* pane : kPaneIds) {
      SCOPED_TRACE(pane);
      const std::multiset<int>& shown = picture.markers.at(pane);
      EXPECT_EQ(shown.size(), c.markers);
      EXPECT_EQ(shown.count(kCrowd), 1u);  // the one apart
      if (c.markers > kCrowd) {
        EXPECT_EQ(shown, everyOne);
      }
      if (c.current >= 0) {
        EXPECT_EQ(picture.current.at(pane), c.current);
      } else {
        EXPECT_EQ(picture.current.count(pane), 0u);
      }
    }
    // In each pane one name for the spot and one for the hardpoint apart:
    // labels never pile up.
    EXPECT_EQ(picture.texts.size() - picture.captions.size(), 2u * 4) << run.out.size();
    for (const char* title : {"Top (X-Z)", "Front (X-Y)", "Side (Z-Y)", "Perspective"}) {
      EXPECT_EQ(std::count(picture.captions.begin(), picture.captions.end(), title), 1) << title;
    }
  }
}

TEST_F(ViewToolTest, FailuresWriteNothing) {
  const std::string ship = HARDPOINTS_EXAMPLES "/ship.iff";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"view", ship, "-o", Path("x.svg"), "--select", "Nope"},
       2,
       "hardpoints: " + ship + ": no hardpoint is named 'Nope'\n"},
      {{"view", Path("missing.iff"), "-o", Path("x.svg")}, 1, ""},
      {{"view", ship, "-o", Path("no/such/folder/x.svg")},
       1,
       "hardpoints: " + Path("no/such/folder/x.svg") + ": No such file or directory\n"},
      {{"view", ship, "-o", ""}, 2, "hardpoints: -o needs a file name\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, c.status);
    if (!c.err.empty()) {
      EXPECT_EQ(run.err, c.err);
    }
    EXPECT_FALSE(fs::exists(Path("x.svg")));
  }
}

// With --model the hull is drawn in every pane as a picture of the pane's
// pixels, the markers it hides are faded in the perspective pane and the
// model is said in words; every format the editors read, every placement.
TEST_F(ViewToolTest, AReferenceModelIsDrawnInEveryPaneAndSaidInWords) {
  const std::string ship = HARDPOINTS_EXAMPLES "/ship.iff";
  // Round the ship's middle, where its hardpoints are: some lie inside.
  const ModelMesh cube = test_models::Cube(2);
  WriteFile(Path("hull.glb"), test_models::MakeGlb(cube));
  WriteFile(Path("hull.obj"), test_models::MakeObj(cube));
  WriteFile(Path("hull.stl"), test_models::MakeBinaryStl(cube));
  ModelMesh centimetres = cube;
  for (float& v : centimetres.positions) v *= 100;
  WriteFile(Path("hull-cm.stl"), test_models::MakeAsciiStl(centimetres));
  struct Case {
    std::vector<std::string> options;
    const char* words;
  } cases[] = {
      {{"--model", Path("hull.glb")}, "model: hull.glb, Y up"},
      {{"--model", Path("hull.obj"), "--up", "z"}, "model: hull.obj, Z up"},
      {{"--model", Path("hull.stl"), "--mirror", "x"}, "model: hull.stl, Y up, mirrored X"},
      {{"--model", Path("hull-cm.stl"), "--scale", "cm", "--up", "z"},
       "model: hull-cm.stl, Z up, \xC3\x97" "0.01"},
      {{"--model", Path("hull.glb"), "--scale", "2.5"}, "model: hull.glb, Y up, \xC3\x97" "2.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    std::vector<std::string> args = {"view", ship, "--select", "Turret", "--every-marker"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ToolRun run = RunTool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Picture picture = Parse(run.out);
    ASSERT_TRUE(picture.wellFormed) << picture.error;
    for (const char* pane : kPaneIds) {
      EXPECT_EQ(picture.hulls.count(pane) ? picture.hulls.at(pane) : 0, 1) << pane;
      EXPECT_EQ(picture.markers.at(pane).size(), 9u) << pane;  // faded ones too
    }
    EXPECT_EQ(std::count(picture.captions.begin(), picture.captions.end(), c.words), 1);
  }
  // The cube of 2 about the origin holds the turret and the docking port's
  // neighbours: faded behind it in perspective. Scaled down to nothing, it
  // hides none.
  const Picture big = Parse(RunTool({"view", ship, "--model", Path("hull.glb")}).out);
  EXPECT_GT(big.hiddenMarkers, 0);
  const Picture tiny =
      Parse(RunTool({"view", ship, "--model", Path("hull.glb"), "--scale", "0.001"}).out);
  EXPECT_EQ(tiny.hiddenMarkers, 0);
  // Without --model no hull and no words about one.
  const Picture without = Parse(RunTool({"view", ship}).out);
  EXPECT_TRUE(without.hulls.empty());
  EXPECT_EQ(std::count_if(without.captions.begin(), without.captions.end(),
                          [](const std::string& t) { return t.rfind("model:", 0) == 0; }),
            0);
}

TEST_F(ViewToolTest, AModelThatCannotBeDrawnWritesNothing) {
  const std::string ship = HARDPOINTS_EXAMPLES "/ship.iff";
  WriteFile(Path("junk.glb"), "glTF, but no");
  WriteFile(Path("cube.glb"), test_models::MakeGlb(test_models::Cube(1)));
  struct Case {
    std::vector<std::string> options;
    int status;
    const char* says;  // in the message
  } cases[] = {
      {{"--model", Path("missing.glb")}, 1, "missing.glb"},
      {{"--model", Path("junk.glb")}, 1, "junk.glb"},
      {{"--model", Path("cube.glb"), "--scale", "0"}, 2, "--scale"},
      {{"--model", Path("cube.glb"), "--scale", "km"}, 2, "--scale"},
      {{"--model", Path("cube.glb"), "--up", "x"}, 2, "--up"},
      {{"--model", Path("cube.glb"), "--mirror", "w"}, 2, "--mirror"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"view", ship, "-o", Path("x.svg")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(c.says);
    const ToolRun run = RunTool(args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(Path("x.svg")));
  }
}

// A hull of a million triangles is a picture of the panes' pixels: the
// drawing stays small.
TEST_F(ViewToolTest, AMillionTriangleModelKeepsThePictureSmall) {
  const std::string ship = HARDPOINTS_EXAMPLES "/ship.iff";
  WriteFile(Path("big.glb"), test_models::MakeGlb(test_models::Sphere(4, 500, 1000)));
  const ToolRun run = RunTool({"view", ship, "--model", Path("big.glb"), "--every-marker"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_LE(run.out.size(), 5u << 20);
  const Picture picture = Parse(run.out);
  ASSERT_TRUE(picture.wellFormed) << picture.error;
  for (const char* pane : kPaneIds) EXPECT_EQ(picture.hulls.count(pane) ? picture.hulls.at(pane) : 0, 1) << pane;
}

}  // namespace
