/*
 * Keeps one reference model per mesh file: its path and placement go to the host's store as a line
 * of text, and the placed copy goes to the view control. Follow switches meshes and brings back
 * what was stored, while Open reads a file picked now; both go through Load, which calls Place
 * and, for Open, Remember. Run and SetPlacement change the placement in choice, then place and
 * store again if a model is loaded. The snapping choice lives in the view control and is not
 * stored here.
 */
#include "editor/reference_model.h"

#include <charconv>

#include "hardpoints/utf.h"

namespace {

// Goes through u8string because path::string() gives the platform's narrow encoding, which on
// Windows need not be UTF-8.
std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::filesystem::path PathOfUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// 17 significant digits bring any double back exactly: 0.1 + 0.2 is written as
// 0.30000000000000004. The longest such text is about 24 characters, so 32 hold it.
std::string ScaleText(double scale) {
  char digits[32];
  const auto end =
      std::to_chars(digits, digits + sizeof digits, scale, std::chars_format::general, 17).ptr;
  return std::string(digits, end);
}

}  // namespace

bool IsModelCommand(int id) {
  if (id == 0) return false;
  for (const ModelMenuEntry& entry : kModelMenu)
    if (entry.id == id) return true;
  return false;
}

std::string ModelChoiceText(const ModelChoice& choice) {
  const ModelPlacement& p = choice.placement;
  std::string text = p.up == ModelUp::Y ? "up=y" : "up=z";
  text += p.mirror == ModelMirror::None ? " mirror=none"
          : p.mirror == ModelMirror::X  ? " mirror=x"
          : p.mirror == ModelMirror::Y  ? " mirror=y"
                                        : " mirror=z";
  text += " scale=" + ScaleText(p.scale);
  text += " path=" + Utf8Of(choice.path);
  return text;
}

// The fields before the path may come in any order, and a repeated one takes its last value. Only
// reaching "path" with the other three read gives a choice.
std::optional<ModelChoice> ModelChoiceFromText(std::string_view text) {
  ModelChoice choice;
  bool up = false, mirror = false, scale = false;
  while (!text.empty()) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view name = text.substr(0, equals);
    text.remove_prefix(equals + 1);
    // Only the first '=' of what is left splits a field, so a path such as "hull=1.stl" keeps its
    // own.
    if (name == "path") {
      // The rest, spaces and all.
      if (text.empty() || !up || !mirror || !scale) return std::nullopt;
      choice.path = PathOfUtf8(text);
      return choice;
    }
    const std::size_t space = text.find(' ');
    const std::string_view value = text.substr(0, space);
    // With no space left, npos + 1 would wrap to 0 and remove nothing, so the last field empties
    // the text instead.
    text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    if (name == "up") {
      const std::optional<ModelUp> u = ModelUpFromText(value);
      if (!u) return std::nullopt;
      choice.placement.up = *u;
      up = true;
    } else if (name == "mirror") {
      const std::optional<ModelMirror> m = ModelMirrorFromText(value);
      if (!m) return std::nullopt;
      choice.placement.mirror = *m;
      mirror = true;
    } else if (name == "scale") {
      const std::optional<double> s = ModelScaleFromText(value);
      if (!s) return std::nullopt;
      choice.placement.scale = *s;
      scale = true;
    } else {
      return std::nullopt;
    }
  }
  // The text ran out before a path, as "up=y mirror=none scale=1" does.
  return std::nullopt;
}

std::string ModelSettingKey(const std::u16string& meshPath) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  // Unsigned, because a byte above 0x7F in a signed char would shift to a negative index. The byte
  // 0xC3 gives "c3", and the path "/a" gives "2f61".
  for (unsigned char c : ToUtf8(meshPath)) {
    key += kHex[c >> 4];
    key += kHex[c & 15];
  }
  return key;
}

// Arguments that are not the model's stay in their order. A bad value clears valid but the loop
// goes on, so the later options are still taken out.
ModelArguments TakeModelArguments(std::vector<std::u16string>& arguments) {
  ModelArguments taken;
  bool placed = false;
  std::vector<std::u16string> rest;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::u16string& a = arguments[i];
    // The "--" itself stays, with all that follows it, for whoever reads the arguments next.
    if (a == u"--") {
      rest.insert(rest.end(), arguments.begin() + std::ptrdiff_t(i), arguments.end());
      break;
    }
    const bool known = a == u"--model" || a == u"--up" || a == u"--mirror" || a == u"--scale";
    if (!known) {
      rest.push_back(a);
      continue;
    }
    if (i + 1 >= arguments.size()) {
      taken.valid = false;
      break;
    }
    // The next argument is the value whatever it looks like: "--model --up" names a model "--up".
    const std::u16string& value = arguments[++i];
    const std::string text = ToUtf8(value);
    if (a == u"--model") {
      // A second --model or an empty name is invalid.
      taken.valid = taken.valid && !taken.model && !value.empty();
      taken.model = value;
      continue;
    }
    placed = true;
    if (a == u"--up") {
      const std::optional<ModelUp> up = ModelUpFromText(text);
      taken.valid = taken.valid && up;
      if (up) taken.placement.up = *up;
    } else if (a == u"--mirror") {
      const std::optional<ModelMirror> mirror = ModelMirrorFromText(text);
      taken.valid = taken.valid && mirror;
      if (mirror) taken.placement.mirror = *mirror;
    } else {
      const std::optional<double> scale = ModelScaleFromText(text);
      taken.valid = taken.valid && scale;
      if (scale) taken.placement.scale = *scale;
    }
  }
  // Checked after the loop, since --up and the others may come before --model.
  if (placed && !taken.model) taken.valid = false;
  // Replaced only now, because the loop's references point into arguments.
  arguments = std::move(rest);
  return taken;
}

// The control is held by reference and must outlive this object.
ReferenceModel::ReferenceModel(HardpointViewControl& shown, ModelLoad loader, ModelStore kept)
    : control(shown), load(std::move(loader)), store(std::move(kept)) {}

std::string ReferenceModel::Follow(const std::u16string& path) {
  if (following && path == meshPath) return {};
  // Worked out before meshPath is overwritten, since it asks whether the mesh followed until now
  // was none.
  const bool carried = following && meshPath.empty() && loaded && !path.empty();
  following = true;
  meshPath = path;
  std::optional<ModelChoice> remembered;
  if (!path.empty() && store.read) {
    if (const std::optional<std::string> text = store.read(ModelSettingKey(path)))
      remembered = ModelChoiceFromText(*text);
  }
  // A stored text that cannot be read counts as none, so the carried model is stored over it.
  if (carried && !remembered) {
    Remember();
    return {};
  }
  // The placement outlives the model: the next one opened takes it, unless a stored choice brings
  // its own.
  const ModelPlacement placement = choice.placement;
  loaded.reset();
  placed.reset();
  choice = {{}, placement};
  // Cleared before loading, so a failed load leaves no model of the previous mesh in view.
  control.SetModel(nullptr, nullptr, {});
  if (!remembered) return {};
  const std::string notice = Load(*remembered, false);
  // Gone or damaged: the editor works on without it, and says so once.
  return notice.empty() ? notice : notice + "\nThe mesh opens without its reference model.";
}

void ReferenceModel::SetPlacement(const ModelPlacement& placement) {
  if (choice.placement == placement) return;
  choice.placement = placement;
  if (loaded) {
    Place();
    Remember();
  }
}

std::string ReferenceModel::Open(const std::filesystem::path& path) {
  return Load({path, choice.placement}, true);
}

// Nothing is changed until the read has succeeded, which is how a failed Open keeps the model
// shown. choice must be set before Place and Remember, which both read it.
std::string ReferenceModel::Load(const ModelChoice& wanted, bool remember) {
  if (!load) return "No model reader.";
  Result<LoadedModel> read = load(wanted.path);
  if (!read) return read.Error();
  loaded = std::make_shared<const ModelMesh>(std::move(read->mesh));
  choice = wanted;
  Place();
  if (remember) Remember();
  if (read->skippedTriangles == 0) return {};
  return Utf8Of(wanted.path.filename()) + ": " + std::to_string(read->skippedTriangles) +
         " triangles left out, with a corner that is not a finite number.";
}

// Starts from loaded each time, never from placed, so changes do not add up: centimetres and then
// inches scales by 0.0254, not by 0.01 times 0.0254.
void ReferenceModel::Place() {
  if (!loaded) return;
  auto mesh = std::make_shared<const ModelMesh>(PlaceModel(*loaded, choice.placement));
  auto query = std::make_shared<const ModelQuery>(*mesh);
  placed = mesh;
  control.SetModel(mesh, query, Words());
}

// With no model loaded it writes an empty text, which forgets the entry. With no mesh there is no
// key, and Follow stores the model once a mesh opens.
void ReferenceModel::Remember() {
  if (!store.write || meshPath.empty()) return;
  store.write(ModelSettingKey(meshPath), loaded ? ModelChoiceText(choice) : std::string());
}

std::string ReferenceModel::Words() const {
  if (!loaded) return {};
  return Utf8Of(choice.path.filename()) + ", " + choice.placement.Words();
}

std::string ReferenceModel::Run(int id) {
  ModelPlacement& p = choice.placement;
  SnapChoice snap = control.Snap();
  // A copy, since p refers to choice itself and the cases below change it in place.
  const ModelPlacement before = p;
  switch (id) {
    case IDM_NO_REFERENCE_MODEL:
      loaded.reset();
      placed.reset();
      // Only the path goes; the placement stays for the next model. loaded is already empty here,
      // so Remember forgets the entry.
      choice.path.clear();
      control.SetModel(nullptr, nullptr, {});
      Remember();
      return {};
    case IDM_MODEL_Y_UP: p.up = ModelUp::Y; break;
    case IDM_MODEL_Z_UP: p.up = ModelUp::Z; break;
    case IDM_MODEL_MIRROR_NONE: p.mirror = ModelMirror::None; break;
    case IDM_MODEL_MIRROR_X: p.mirror = ModelMirror::X; break;
    case IDM_MODEL_MIRROR_Y: p.mirror = ModelMirror::Y; break;
    case IDM_MODEL_MIRROR_Z: p.mirror = ModelMirror::Z; break;
    case IDM_MODEL_METRES: p.scale = kScaleMetres; break;
    case IDM_MODEL_CENTIMETRES: p.scale = kScaleCentimetres; break;
    case IDM_MODEL_INCHES: p.scale = kScaleInches; break;
    case IDM_SNAP_TO_MODEL: snap.snap = !snap.snap; break;
    case IDM_ALIGN_TO_SURFACE: snap.align = !snap.align; break;
    case IDM_FORWARD_PLUS_Z: snap.forward = ForwardAxis::PlusZ; break;
    case IDM_FORWARD_MINUS_Z: snap.forward = ForwardAxis::MinusZ; break;
    case IDM_FORWARD_PLUS_X: snap.forward = ForwardAxis::PlusX; break;
    case IDM_FORWARD_MINUS_X: snap.forward = ForwardAxis::MinusX; break;
    case IDM_FORWARD_PLUS_Y: snap.forward = ForwardAxis::PlusY; break;
    case IDM_FORWARD_MINUS_Y: snap.forward = ForwardAxis::MinusY; break;
    default: return {};
  }
  control.SetSnap(snap);
  // Choosing the entry already checked neither places nor stores anything again.
  if (!(p == before) && loaded) {
    Place();
    Remember();
  }
  return {};
}

// The placement and forward entries stay enabled without a model, as they set what the next one
// will use.
bool ReferenceModel::Enabled(int id) const {
  if (id == IDM_NO_REFERENCE_MODEL || id == IDM_SNAP_TO_MODEL || id == IDM_ALIGN_TO_SURFACE)
    return loaded != nullptr;
  return true;
}

// Exact comparison of scales works because Run assigns these same constants and the stored text
// keeps every digit. A scale that is none of the three, such as 2.5, checks no unit entry.
bool ReferenceModel::Checked(int id) const {
  const ModelPlacement& p = choice.placement;
  const SnapChoice& s = control.Snap();
  switch (id) {
    case IDM_MODEL_Y_UP: return p.up == ModelUp::Y;
    case IDM_MODEL_Z_UP: return p.up == ModelUp::Z;
    case IDM_MODEL_MIRROR_NONE: return p.mirror == ModelMirror::None;
    case IDM_MODEL_MIRROR_X: return p.mirror == ModelMirror::X;
    case IDM_MODEL_MIRROR_Y: return p.mirror == ModelMirror::Y;
    case IDM_MODEL_MIRROR_Z: return p.mirror == ModelMirror::Z;
    case IDM_MODEL_METRES: return p.scale == kScaleMetres;
    case IDM_MODEL_CENTIMETRES: return p.scale == kScaleCentimetres;
    case IDM_MODEL_INCHES: return p.scale == kScaleInches;
    case IDM_SNAP_TO_MODEL: return s.snap;
    case IDM_ALIGN_TO_SURFACE: return s.align;
    case IDM_FORWARD_PLUS_Z: return s.forward == ForwardAxis::PlusZ;
    case IDM_FORWARD_MINUS_Z: return s.forward == ForwardAxis::MinusZ;
    case IDM_FORWARD_PLUS_X: return s.forward == ForwardAxis::PlusX;
    case IDM_FORWARD_MINUS_X: return s.forward == ForwardAxis::MinusX;
    case IDM_FORWARD_PLUS_Y: return s.forward == ForwardAxis::PlusY;
    case IDM_FORWARD_MINUS_Y: return s.forward == ForwardAxis::MinusY;
    default: return false;
  }
}
