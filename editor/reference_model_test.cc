// The reference model as the editors offer it: its menu's choices, what is
// remembered per mesh file and brought back, and the notices, with model
// files the test writes and the real loader.
#include "editor/reference_model.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "model/test_model_files.h"
#include "model/test_models.h"
#include "testing/scratch_dir.h"

namespace {

TEST(ModelChoiceText, ReadsBackWhatItWrites) {
  const ModelChoice choices[] = {
      {"/ships/hull.glb", {}},
      {"/ships/with space/h\xC3\xBCll.obj", {ModelUp::Z, ModelMirror::X, kScaleCentimetres}},
      {"C:\\Ships\\hull=1.stl", {ModelUp::Y, ModelMirror::Z, kScaleInches}},
      {"rel/hull.gltf", {ModelUp::Z, ModelMirror::Y, 0.1 + 0.2}},
  };
  for (const ModelChoice& c : choices) {
    const std::string text = ModelChoiceText(c);
    SCOPED_TRACE(text);
    const std::optional<ModelChoice> back = ModelChoiceFromText(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c);
  }
}

TEST(ModelChoiceText, TextThatIsNoChoiceIsNone) {
  const char* texts[] = {"",
                         "path=/a.glb",
                         "up=x mirror=none scale=1 path=/a.glb",
                         "up=y mirror=w scale=1 path=/a.glb",
                         "up=y mirror=none scale=0 path=/a.glb",
                         "up=y mirror=none scale=-1 path=/a.glb",
                         "up=y mirror=none scale=nan path=/a.glb",
                         "up=y mirror=none scale=1e300 path=/a.glb",
                         "up=y mirror=none scale=1",
                         "up=y mirror=none scale=1 path=",
                         "up=y colour=red mirror=none scale=1 path=/a.glb",
                         "up=y mirror=none scale=1x path=/a.glb"};
  for (const char* t : texts) EXPECT_FALSE(ModelChoiceFromText(t)) << t;
}

TEST(ModelChoiceText, ScalesArePresetsOrPositiveNumbers) {
  const struct {
    const char* text;
    std::optional<double> scale;
  } cases[] = {{"m", 1.0},   {"cm", 0.01}, {"in", 0.0254}, {"2.5", 2.5}, {"0.001", 0.001},
               {"0", {}},    {"-3", {}},   {"inf", {}},    {"", {}},     {"mm", {}}};
  for (const auto& c : cases) EXPECT_EQ(ModelScaleFromText(c.text), c.scale) << c.text;
}

class ReferenceModelTest : public ::testing::Test {
 protected:
  ReferenceModelTest()
      : model(control, LoadReferenceModel,
              {[this](const std::string& key) -> std::optional<std::string> {
                 const auto it = kept.find(key);
                 if (it == kept.end()) return std::nullopt;
                 return it->second;
               },
               [this](const std::string& key, const std::string& text) {
                 if (text.empty()) {
                   kept.erase(key);
                 } else {
                   kept[key] = text;
                 }
               }}) {
    control.Layout(700, 400);
  }
  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir.Path() / name;
    EXPECT_TRUE(test_support::WriteFile(path, bytes));
    return path;
  }
  // The model the view draws: its extent along k.
  double Extent(int k) {
    const ModelMesh* m = control.Model().Model();
    if (!m) return -1;
    float low = 1e30f, high = -1e30f;
    for (std::size_t v = k; v < m->positions.size(); v += 3) {
      low = std::min(low, m->positions[v]);
      high = std::max(high, m->positions[v]);
    }
    return high - low;
  }

  test_support::ScratchDir dir;
  HardpointViewControl control;
  std::map<std::string, std::string> kept;
  ReferenceModel model;
};

// A box 2 x 4 x 6 in the model's units, Z up: which axis the view's Y is
// and how long follows the placement chosen, and each choice is kept for
// the mesh shown.
TEST_F(ReferenceModelTest, ThePlacementChosenPlacesTheModelAndIsRemembered) {
  ModelMesh box = test_models::Cube(1);
  for (std::size_t v = 0; v < box.positions.size(); ++v) box.positions[v] *= float(1 + v % 3);
  const std::filesystem::path file = Write("box.stl", test_models::MakeBinaryStl(box));
  EXPECT_EQ(model.Follow(u"/ships/a.iff"), "");
  EXPECT_EQ(model.Open(file), "");
  struct Step {
    int command;
    double x, y, z;  // the extents the view then draws
    const char* words;
  } steps[] = {
      {0, 2, 4, 6, "box.stl, Y up"},
      {IDM_MODEL_Z_UP, 2, 6, 4, "box.stl, Z up"},
      {IDM_MODEL_CENTIMETRES, 0.02, 0.06, 0.04, "box.stl, Z up, \xC3\x97" "0.01"},
      {IDM_MODEL_MIRROR_X, 0.02, 0.06, 0.04, "box.stl, Z up, mirrored X, \xC3\x97" "0.01"},
      {IDM_MODEL_INCHES, 0.0508, 0.1524, 0.1016, "box.stl, Z up, mirrored X, \xC3\x97" "0.0254"},
      {IDM_MODEL_Y_UP, 0.0508, 0.1016, 0.1524, "box.stl, Y up, mirrored X, \xC3\x97" "0.0254"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.words);
    if (s.command) {
      EXPECT_EQ(model.Run(s.command), "");
    }
    EXPECT_NEAR(Extent(0), s.x, 1e-6);
    EXPECT_NEAR(Extent(1), s.y, 1e-6);
    EXPECT_NEAR(Extent(2), s.z, 1e-6);
    EXPECT_EQ(model.Words(), s.words);
    ASSERT_EQ(kept.count(ModelSettingKey(u"/ships/a.iff")), 1u);
    EXPECT_EQ(*ModelChoiceFromText(kept[ModelSettingKey(u"/ships/a.iff")]), model.Choice());
  }
}

// Each mesh brings back its own model; one that moved or went gives a
// notice naming it and the mesh opens without it; No reference model
// forgets it.
TEST_F(ReferenceModelTest, EachMeshBringsBackItsOwnModel) {
  const std::filesystem::path cube = Write("cube.obj", test_models::MakeObj(test_models::Cube(2)));
  const std::filesystem::path ball =
      Write("ball.glb", test_models::MakeGlb(test_models::Sphere(3, 8, 16)));
  model.Follow(u"/ships/a.iff");
  EXPECT_EQ(model.Open(cube), "");
  model.Run(IDM_MODEL_Z_UP);
  model.Follow(u"/ships/b.iff");
  EXPECT_FALSE(model.Shown());
  EXPECT_EQ(model.Open(ball), "");
  model.Follow(u"/ships/c.iff");
  EXPECT_FALSE(model.Shown());

  EXPECT_EQ(model.Follow(u"/ships/a.iff"), "");
  EXPECT_TRUE(model.Shown());
  EXPECT_EQ(model.Choice().path, cube);
  EXPECT_EQ(model.Choice().placement.up, ModelUp::Z);
  EXPECT_EQ(model.Follow(u"/ships/b.iff"), "");
  EXPECT_EQ(model.Choice().path, ball);

  // The same mesh again (a save, a reload of it) opens nothing anew.
  std::filesystem::remove(ball);
  EXPECT_EQ(model.Follow(u"/ships/b.iff"), "");
  EXPECT_TRUE(model.Shown());
  model.Follow(u"");
  EXPECT_FALSE(model.Shown());
  const std::string notice = model.Follow(u"/ships/b.iff");
  EXPECT_NE(notice.find(ball.filename().string()), std::string::npos) << notice;
  EXPECT_FALSE(model.Shown());
  EXPECT_FALSE(control.HasModel());

  model.Follow(u"/ships/a.iff");
  EXPECT_TRUE(model.Enabled(IDM_NO_REFERENCE_MODEL));
  model.Run(IDM_NO_REFERENCE_MODEL);
  EXPECT_FALSE(model.Shown());
  EXPECT_FALSE(model.Enabled(IDM_NO_REFERENCE_MODEL));
  EXPECT_EQ(kept.count(ModelSettingKey(u"/ships/a.iff")), 0u);
  model.Follow(u"/ships/c.iff");
  EXPECT_EQ(model.Follow(u"/ships/a.iff"), "");
  EXPECT_FALSE(model.Shown());
}

// A file that is no model says why and keeps what was shown; a damaged
// setting is no model, not an error.
TEST_F(ReferenceModelTest, AFileThatIsNoModelKeepsWhatWasShown) {
  const std::filesystem::path cube = Write("cube.stl", test_models::MakeAsciiStl(test_models::Cube(2)));
  const std::filesystem::path junk = Write("junk.glb", "glTF but not really");
  model.Follow(u"/ships/a.iff");
  EXPECT_EQ(model.Open(cube), "");
  const std::string failed = model.Open(junk);
  EXPECT_NE(failed.find("junk.glb"), std::string::npos) << failed;
  EXPECT_EQ(model.Choice().path, cube);
  EXPECT_TRUE(control.HasModel());
  kept[ModelSettingKey(u"/ships/odd.iff")] = "up=q path=/x";
  EXPECT_EQ(model.Follow(u"/ships/odd.iff"), "");
  EXPECT_FALSE(model.Shown());
}

// Triangles with a corner that is not finite are left out of what is shown,
// and the notice says how many; the rest is shown and remembered.
TEST_F(ReferenceModelTest, TrianglesThatAreNotFiniteAreCountedInTheNotice) {
  ModelMesh cube = test_models::Cube(2);
  test_models::AddVertex(cube, std::numeric_limits<double>::quiet_NaN(), 0, 0);
  test_models::AddTriangle(cube, 8, 0, 1);
  test_models::AddTriangle(cube, 2, 8, 3);
  const std::filesystem::path file = Write("odd.glb", test_models::MakeGlb(cube));
  model.Follow(u"/ships/a.iff");
  const std::string notice = model.Open(file);
  EXPECT_NE(notice.find("odd.glb"), std::string::npos) << notice;
  EXPECT_NE(notice.find("2 triangles left out"), std::string::npos) << notice;
  ASSERT_TRUE(control.Model().Model());
  EXPECT_EQ(control.Model().Model()->TriangleCount(), 12u);
  EXPECT_EQ(kept.count(ModelSettingKey(u"/ships/a.iff")), 1u);
}

// The snapping entries toggle and choose the drag's SnapChoice, and say so.
TEST_F(ReferenceModelTest, SnapEntriesSetTheDragsChoice) {
  model.Follow(u"/ships/a.iff");
  EXPECT_FALSE(model.Enabled(IDM_SNAP_TO_MODEL));
  Write("cube.stl", test_models::MakeBinaryStl(test_models::Cube(2)));
  model.Open(dir.Path() / "cube.stl");
  EXPECT_TRUE(model.Enabled(IDM_SNAP_TO_MODEL));
  const struct {
    int command;
    SnapChoice after;
  } steps[] = {
      {IDM_SNAP_TO_MODEL, {true, false, ForwardAxis::PlusZ}},
      {IDM_ALIGN_TO_SURFACE, {true, true, ForwardAxis::PlusZ}},
      {IDM_FORWARD_MINUS_Y, {true, true, ForwardAxis::MinusY}},
      {IDM_SNAP_TO_MODEL, {false, true, ForwardAxis::MinusY}},
      {IDM_FORWARD_PLUS_X, {false, true, ForwardAxis::PlusX}},
  };
  for (const auto& s : steps) {
    model.Run(s.command);
    EXPECT_EQ(control.Snap(), s.after) << s.command;
    EXPECT_TRUE(model.Checked(s.command) || s.command == IDM_SNAP_TO_MODEL);
  }
  EXPECT_FALSE(model.Checked(IDM_SNAP_TO_MODEL));
  EXPECT_TRUE(model.Checked(IDM_ALIGN_TO_SURFACE));
}

}  // namespace
