// The calibrant refinement apart from its screen: from points clicked on
// the first ring of a calibrant to the refined geometry, through a first
// ring fit, a start distance (or wavelength) and passes of ring searches and
// geometry fits over 4, optionally 7 and 11, and up to 15 rings. It holds
// its ring points and working geometry itself; what it draws goes to the
// view its caller gives it, what it reports to the terminal.
//
// Each pass searches about the rings its geometry predicts and fits the
// points found, and repeats that about the fitted geometry until the rings
// it predicts stop moving: the points of a search lean towards the band
// they were sought in, so one search about an earlier geometry would keep
// part of that geometry's error.
//
// The first pass starts from the detector the first ring's ellipse shows
// (its tilt from the ratio of its axes, one way or the other about them,
// and the beam centre back from its centre along the tilt), for a strong
// tilt moves the outer rings off any circle about the first ring's centre;
// a first ring seen on part of its circle starts untilted as well. It adds
// the rings one at a time, each predicted from the geometry of those
// before it. The last pass's fit is judged against its points: a miss of
// a ring that their scatter cannot give, a held wavelength they refute, or
// points that do not fix the beam centre or the tilt, refuse the geometry
// (see ring_residuals.h); their scatter alone, however large, does not.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "diffraction/calibrant/calibrant_settings.h"
#include "diffraction/calibrant/ring_residuals.h"
#include "diffraction/calibrant/ring_search.h"
#include "services/geometry_record.h"
#include "services/data_set.h"

// Where a refinement shows its progress over the image. Lengths in metres
// from the data origin (a pixel coordinate times its pixel size).
class VsoCalibrantView {
 public:
  virtual ~VsoCalibrantView() = default;
  // An ellipse of semi-axes radius_1, radius_2, axis 1 at `angle`.
  virtual void ring(float x_centre, float y_centre, float radius_1, float radius_2, float angle,
                    int colour, int& status) = 0;
  // A mark at each found point of rings 1..num_rings.
  virtual void points(const VsoComRings& rings, int num_rings, int& status) = 0;
  // The image drawn again, clear of the drawings.
  virtual void redraw(int& status) = 0;
  virtual void prompt(const std::string& line, int& status) = 0;
  virtual void update(int& status) = 0;
};

// How a refinement ended.
enum class VsoCalibrantOutcome {
  refined,         // geometry() holds the refined geometry
  ring_undefined,  // the clicks do not fix the first ring
  no_ring_found,   // they do, but the search about them finds fewer than 5 points
  arc_too_short,   // the points found do not fix the first ring (too short an arc)
  start_too_poor,  // the distance from the first ring is not within 0.8..1.2 of the start's
  fit_failed,      // a pass's fit left no finite geometry
  rings_lost,      // the rings predicted hold too few points to fit
  residual_too_large,  // the points keep a miss of their rings that scatter cannot give
  centre_unfixed,      // the points do not fix the beam centre
  tilt_unfixed,        // the points do not fix the tilt
  failed,          // the status is bad (its routine said why)
};

// What a refinement works on: the displayed region of the image (masked
// pixels never used), the calibrant's d-spacings (metres, table order, at
// most 15), whether its rings are close enough to need the narrower band
// (paraffin wax, sodium chloride), the detector gain and the settings.
struct VsoCalibrantWork {
  const VsoDataSet* image = nullptr;
  std::span<const float> d_spacings;
  bool narrow_band = false;
  float detector_gain = 1.0f;
  VsoCalibrantSettings settings;
};

class VsoCalibrantRefinement {
 public:
  // view may be null: nothing is drawn.
  VsoCalibrantRefinement(const VsoCalibrantWork& work, VsoCalibrantView* view);
  ~VsoCalibrantRefinement();
  VsoCalibrantRefinement(const VsoCalibrantRefinement&) = delete;
  VsoCalibrantRefinement& operator=(const VsoCalibrantRefinement&) = delete;

  // The whole refinement from 3 or more clicks (data coordinates of the
  // image, x[i], y[i]) and the start geometry (its distance, wavelength,
  // tilt, pixel sizes, and the beam centre that is kept when the centre is
  // not refined). `polarisation` is refined in place when the settings ask.
  // Refuses fewer than 3 clicks or pixel sizes not above 0 (110005,
  // 110021), a table without d-spacings (110009).
  VsoCalibrantOutcome refine(const VsoGeometry& start, std::span<const float> x,
                             std::span<const float> y, float& polarisation, int& status);

  // The working geometry: after `refined`, the refined one.
  const VsoGeometry& geometry() const { return geometry_; }
  // After the last pass: how its fit stands against its points (metres).
  const VsoFitScatter& judgement() const { return judgement_; }
  // After the clicks: how much of a turn about their circle they cover
  // (radians; 0 when they fix no circle).
  double clicked_span() const { return clicked_span_; }
  // After the first ring's search: the points found on it, and how much of
  // a turn about their circle they cover (radians).
  int first_ring_points() const { return first_count_; }
  double first_ring_span() const { return first_span_; }

 private:
  // A circle (equal radii, angle 0) or ellipse through ring points, metres.
  struct Figure {
    float x = 0.0f, y = 0.0f, radius_1 = 0.0f, radius_2 = 0.0f, angle = 0.0f;
    float error = 0.0f;
    bool ellipse = false;
  };

  // A fitted geometry with the points and residuals it was fitted to.
  struct Fitted {
    VsoGeometry geometry;
    std::unique_ptr<VsoComRings> rings;
    std::vector<float> residuals;
    float error = 0.0f;
  };

  bool clicked_ring(std::span<const float> x, std::span<const float> y, int& status);
  VsoCalibrantOutcome found_ring(int& status);
  bool ring_ellipse(const Figure& c, Figure& e, int& status);
  VsoCalibrantOutcome start_distance(int& status);
  double tilt_of(const Figure& e, double t) const;
  VsoGeometry cone_start(const VsoGeometry& base, const Figure& e, int sign) const;
  float ring_radius(int k) const;
  int found_rings() const;
  bool first_pass(int& status);
  bool pass(int num_rings, int& status);
  bool converge(int& status);
  VsoCalibrantOutcome judged(int& status);
  void keep(Fitted& fitted) const;
  void restore(Fitted& fitted);
  void search_and_fit(bool circles, int& status);
  void choose_rings(int num_rings);
  void predict(int first, bool band_edges, int& status);
  float band_width() const;
  void search(float xc, float yc, bool circles, bool integrated, int& status);
  void fit(int& status);
  bool drop_outlying();
  float moved(const VsoGeometry& before) const;
  void mark(int& status);
  void report(bool final_report, int& status);
  void refine_polarisation(float& polarisation, int& status);
  void draw(float x, float y, float radius_1, float radius_2, float angle, int colour,
            int& status);

  VsoCalibrantWork work_;
  VsoCalibrantView* view_;
  std::unique_ptr<VsoComRings> rings_;
  VsoGeometry geometry_;
  VsoGeometry start_;
  Figure first_;             // the first ring
  Figure arc_ellipse_;       // the ellipse of a first ring seen on part of its circle, if fitted
  float half_width_ = 0.0f;  // of the search band, metres
  float full_width_ = 0.0f;  // the first band's
  float ring_width_ = 0.0f;  // the widest ring of the last search, at half height
  bool cones_ = false;       // the searches follow the cones of the geometry
  bool hold_wavelength_ = false;  // the fits keep the wavelength with the distance refined
  bool lost_ = false;             // a search found too few points to fit
  float pass_d_[vso_max_rings] = {};
  int pass_size_ = 0;   // the rings a pass asks for
  int pass_rings_ = 0;  // of them those with a cone, in pass_d_
  float error_ = 0.0f;       // estimated position error of the last fit
  VsoFitScatter judgement_;
  double clicked_span_ = 0.0;
  int first_count_ = 0;
  double first_span_ = 0.0;
  std::vector<float> residuals_;
};
