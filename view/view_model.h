// The hardpoint view, without a toolkit: from the table, the current
// hardpoint and the values not yet applied, where each hardpoint sits and
// which way it points in four panes (top X-Z, front X-Y, side Z-Y and an
// orbiting perspective), fitted with one scale and one grid. Each pane also
// says how to read it: an axis triad, the origin, a scale bar in the flat
// panes, a legend, and in words what cannot be drawn. Hosts draw it through
// ViewCanvas and send clicks to HitTest.
//
// Positions and axes come from the stored transform (row 3 and rows 0-2), so
// the view shows what the file holds. A hardpoint with a value that is not
// finite or beyond the limits below is left out and counted. Building is one
// pass over the table when the table changed (its Revision), and otherwise
// only takes the current hardpoint and the ghost, so a new selection costs
// nothing like the table's size. Painting culls what falls outside a pane,
// draws at most one marker per few pixels and gives names only where they
// cover no other name and no stroke; which markers may be drawn in a pane is
// kept from one paint to the next while the scene and the pane's view of it
// stay, so the cost of a paint follows the pane's size, not the table's.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hardpoints/hardpoint_table.h"
#include "iff/large_allocator.h"
#include "model/model_mesh.h"
#include "view/hull_raster.h"

struct ViewPoint {
  double x = 0, y = 0;  // pixels, y down
};

struct ViewRect {
  double x = 0, y = 0, width = 0, height = 0;
  bool Contains(ViewPoint p) const;
};

enum class Pane { Top, Front, Side, Perspective };
inline constexpr int kPaneCount = 4;
inline constexpr Pane kPanes[kPaneCount] = {Pane::Top, Pane::Front, Pane::Side, Pane::Perspective};
const char* PaneTitle(Pane pane);

// The flat panes: which coordinate runs across (to the right) and which runs
// up; the perspective pane is read as the side pane.
struct Plane {
  int across, up;
};
Plane PlaneOf(Pane pane);

// Every host draws with the same colours: an axis has one colour in every
// pane and every host. The ghost of an unapplied edit has the current one's
// ink, dashed, so it reads as where the current one would go.
// Hidden: what the hull hides in the perspective pane, drawn faded; Hull:
// the reference model's colour where a face is square to the view.
enum class Ink { Background, Frame, Grid, Text, AxisX, AxisY, AxisZ, Marker, Current, Hidden, Hull };
struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};
Rgb InkColour(Ink ink);

// Hidden: a plain marker the hull hides, drawn faded.
enum class MarkerKind { Plain, Current, Ghost, Hidden };

// A round length for a scale bar: mantissa (1, 2 or 5) x 10^exponent mesh
// units, kept as digits so its text carries no binary noise.
struct ScaleLength {
  int mantissa = 1;
  int exponent = 0;
  double Value() const;
  std::string Text() const;  // "50", "0.2", "2000"
};
// The longest round length at most targetPixels long when a pixel spans
// unitsPerPixel; one unit when that scale is unusable (zero, negative, not
// finite) or the length would be absurd.
ScaleLength RoundScaleLength(double unitsPerPixel, double targetPixels);

class ViewCanvas {
 public:
  virtual ~ViewCanvas() = default;
  // What is drawn until EndPane is clipped to area.
  virtual void BeginPane(Pane pane, const ViewRect& area) = 0;
  virtual void EndPane() = 0;
  virtual void Line(ViewPoint from, ViewPoint to, Ink ink, bool dashed) = 0;
  // index is the hardpoint's table index; -1 for the ghost.
  virtual void Marker(ViewPoint at, int index, MarkerKind kind) = 0;
  // Left end of the text's baseline.
  virtual void Label(ViewPoint at, const std::u16string& text, bool current) = 0;
  virtual void Caption(ViewPoint at, const std::string& text) = 0;  // UTF-8
  // How wide text is drawn (bold: the current name's and the captions'
  // font), so names are placed by what they take. Canvases that cannot
  // measure keep the estimate, HardpointView::kCharPixels a character.
  virtual double TextWidth(std::u16string_view text, bool bold);
  // A picture whose top-left pixel lies at corner, one image pixel a pixel
  // (the hull); alpha 0 leaves what is under it. Only inside a pane.
  virtual void Image(ViewPoint corner, const ViewImage& image);
  // A plate of the background under a text, so it reads over markers.
  virtual void Plate(const ViewRect& area);
};

class LabelRoom;    // what of a pane is drawn on, for placing names
class PaneDrawing;  // a pane's canvas with that room

// A hardpoint's marker and the ends of its X, Y and Z axes in one pane.
struct ViewAxes {
  ViewPoint origin;
  ViewPoint ends[3];
};

class HardpointView {
 public:
  static constexpr double kMarkerRadius = 4;      // pixels
  static constexpr double kHitRadius = 6;         // a click this close picks a marker
  static constexpr double kAxisPixels = 18;       // axis length in the flat panes
  static constexpr double kMaxPosition = 1e6;     // mesh units
  static constexpr double kMaxOrientation = 1e3;  // an orientation element
  // What the model assumes of the hosts' text: the advance per character
  // of a canvas that cannot measure (ViewCanvas::TextWidth), and the extent
  // above and below the baseline.
  static constexpr double kCharPixels = 7;
  static constexpr double kTextAscent = 9, kTextDescent = 3;
  // The room a text of that width takes from the left end of its baseline.
  static ViewRect TextArea(ViewPoint baseline, double width);

  // The view of table with current and ghost: one pass over the table when
  // its revision is not the one last built, else none. ghost is the
  // transform of the values not yet applied to current; it shows only when
  // current is a valid index. table must stay alive and unchanged until the
  // next Build.
  void Build(const HardpointTable& table, int current, const std::optional<Matrix4>& ghost);
  // Splits width x height into the four panes and fits the scene to them.
  void Layout(double width, double height);

  // The perspective pane's camera: a drag orbits, the wheel zooms, Home
  // resets.
  void Orbit(double dxPixels, double dyPixels);
  void Zoom(double steps);  // positive zooms in
  void ResetCamera();

  // The reference model in mesh coordinates (already placed), drawn behind
  // the markers in every pane and held in the fit; null or a model without
  // triangles takes it away. words say it in the view ("model: hull.glb,
  // Z up, ×0.01"). The hull's pictures are kept while the model, a pane's
  // area and its view of the scene stay, so a table change that keeps the
  // fit draws none again.
  void SetModel(std::shared_ptr<const ModelMesh> placed, std::string words);
  const ModelMesh* Model() const { return model.get(); }
  // The hull as pane shows it now (drawn when stale); null without a model.
  const ViewImage* HullImage(Pane pane) const;
  // How many hull pictures were drawn so far: a kept one draws none.
  long HullDraws() const { return hullDraws; }
  // Whether the hull hides p in the perspective pane, by the picture's
  // depth: nearer than p by more than a couple of pixels' worth.
  bool HiddenByHull(const double p[3]) const;
  // The line of sight under p, from the viewer of the pane it is in, in
  // mesh coordinates (direction of unit length); nullopt outside the panes.
  struct Ray {
    double origin[3], direction[3];
  };
  std::optional<Ray> RayAt(ViewPoint p) const;

  // A word on what a click did, shown in pane under its title until
  // another replaces it; empty text: none.
  void SetNote(Pane pane, std::string text);

  int Shown() const { return static_cast<int>(items.size()); }
  int LeftOut() const { return leftOut; }
  double Scale() const { return scale; }  // pixels per mesh unit, flat panes
  double GridStep() const { return gridStep; }
  // The flat panes' scale bar: a quarter of a pane's width at most.
  ScaleLength ScaleBar() const;
  ViewRect Area(Pane pane) const { return areas[static_cast<int>(pane)]; }
  std::optional<Pane> PaneAt(ViewPoint p) const;

  // Where hardpoint index is drawn in pane; nullopt when it is left out or
  // behind the camera.
  std::optional<ViewAxes> AxesOf(Pane pane, int index) const;
  std::optional<ViewAxes> GhostAxes(Pane pane) const;
  // The hardpoint whose marker is nearest to p, within kHitRadius, in the
  // pane under p, the current one before any other within reach (it is
  // drawn on top); -1 when none. within, given, counts the markers in reach.
  int HitTest(ViewPoint p, int* within = nullptr) const;

  // thinMarkers draws one marker per couple of pixels (screens); without it
  // every visible hardpoint gets its marker (vector output).
  void Paint(ViewCanvas& canvas, bool thinMarkers = true) const;

 private:
  struct Item {
    int index = -1;
    double position[3] = {};
    double axes[3][3] = {};  // rows 0-2 of the transform
  };
  struct Camera {
    double right[3], up[3], eye[3];  // eye: from the centre towards the camera
    double distance, focal;
  };
  enum class Unusable { None, NotFinite, TooLarge };
  static std::optional<Item> ItemFrom(int index, const Matrix4& m, Unusable* why = nullptr);
  // How a pane places a point, with what that reads of the view taken once:
  // for passes over every item.
  struct Projection {
    bool perspective = false;
    double cx = 0, cy = 0;
    int across = 0, up = 0;
    double centre[3] = {};  // of the scene's bounds
    double scale = 1;
    const Camera* camera = nullptr;
    std::optional<ViewPoint> At(const double p[3]) const;
  };
  Projection ProjectionOf(Pane pane) const;
  HullProjection HullProjectionOf(Pane pane) const;
  // Build's parts: the items of a table at a revision not yet taken, and
  // the current one and the ghost.
  void TakeItems(const HardpointTable& source);
  void TakeCurrent(const HardpointTable& source, int current,
                   const std::optional<Matrix4>& ghostTransform);
  void Bound();  // low and high from the items, the ghost and the model, then Fit
  std::optional<ViewPoint> Project(Pane pane, const double p[3]) const;
  std::optional<ViewAxes> AxesOf(Pane pane, const Item& item) const;
  std::optional<ViewAxes> AxesOf(const Projection& projection, const Item& item) const;
  const Item* Find(int index) const;
  void Fit();
  Camera MakeCamera() const;

  // A pane is painted in layers, each below the next (view_paint.cc):
  // the grid, the hull (hull_view.cc), the markers, the ghost, the current
  // one, the guides (view_guides.cc), and the names last, where room is
  // left.
  void PaintFlatGrid(ViewCanvas& canvas, Pane pane) const;
  void PaintFloor(ViewCanvas& canvas, Pane pane) const;  // the perspective pane's grid
  void PaintHull(ViewCanvas& canvas, Pane pane) const;
  // A marker that may get a name.
  struct Named {
    ViewPoint at;
    int index;
  };
  // What a pane's markers have taken, for thinning and for names.
  struct MarkerPass;
  // The current one's axes; nullopt when it falls outside the pane.
  std::optional<ViewAxes> CurrentAxes(Pane pane) const;
  std::vector<Named> PaintMarkers(PaneDrawing& drawing, Pane pane,
                                  const std::optional<ViewAxes>& current, bool thinMarkers) const;
  void PaintGhost(PaneDrawing& drawing, Pane pane, const std::optional<ViewAxes>& current) const;
  void PaintCurrent(PaneDrawing& drawing, const ViewAxes& current) const;
  void PaintNames(PaneDrawing& drawing, const std::optional<ViewAxes>& current,
                  const std::vector<Named>& named) const;
  // The guides, what tells how to read the pane. PaintTitle returns the
  // baseline of the last line under the title, PaintTriad its hub.
  double PaintTitle(PaneDrawing& drawing, Pane pane) const;
  ViewPoint PaintTriad(PaneDrawing& drawing, Pane pane) const;
  void PaintOrigin(PaneDrawing& drawing, Pane pane) const;
  void PaintScaleBar(PaneDrawing& drawing, Pane pane) const;
  void PaintLegend(PaneDrawing& drawing, Pane pane) const;
  void PaintState(PaneDrawing& drawing, Pane pane, ViewPoint triadHub, double lastLine) const;

  // What places a pane's markers, bit for bit: the table's revision, the
  // fit, the pane's area and, in the perspective pane, the camera.
  using SightKey = std::array<std::uint64_t, 23>;
  // Of a pane, in table order, the first two items whose markers fall in
  // each cell of the thinning grid: a thinned paint draws the first of them
  // that is not the current one, so no other item can be drawn. Kept while
  // its key stays the same.
  struct Sight {
    SightKey key{};
    bool valid = false;
    struct Spot {
      int item;  // into items
      ViewPoint at;
    };
    std::vector<Spot> spots;
  };
  SightKey SightKeyOf(Pane pane) const;
  const Sight& SightOf(Pane pane) const;
  void RenewSights() const;  // of every pane whose sight is stale
  // A pane's hull picture, kept by the key of its sight with the model's
  // serial for the table's revision.
  struct Hull {
    SightKey key{};
    bool valid = false;
    HullPicture picture;
  };
  const Hull* HullOf(Pane pane) const;
  // Whether hull, the perspective pane's, hides p; false without one.
  bool HiddenIn(const Hull* hull, const double p[3]) const;

  const HardpointTable* table = nullptr;
  // In table order; megabytes for a large table, filled when Build sees a
  // revision of the table other than the one they came from.
  LargeVector<Item> items;
  std::uint64_t itemsRevision = 0;  // none: no table has revision 0
  double itemsLow[3] = {}, itemsHigh[3] = {};  // bounds of items alone
  int currentItem = -1;                       // into items
  Unusable currentUnusable = Unusable::None;  // why a current one is left out
  std::optional<Item> ghost;
  int leftOut = 0;
  double low[3] = {}, high[3] = {};  // bounds of what is shown
  ViewRect areas[kPaneCount];
  double scale = 1;
  double gridStep = 1;
  double orbitYaw = 0, orbitPitch = 0, zoom = 1;
  Camera camera{};  // follows every change of fit, orbit and zoom
  // What the last thinned paint of each pane found; Paint is const to its
  // callers, and this only spares the next one the work.
  mutable Sight sights[kPaneCount];
  std::shared_ptr<const ModelMesh> model;
  std::string modelWords;
  std::uint64_t modelSerial = 0;  // a new one for every SetModel
  double modelLow[3] = {}, modelHigh[3] = {};
  mutable Hull hulls[kPaneCount];
  Pane notePane = Pane::Top;
  std::string note;
  mutable long hullDraws = 0;
};
