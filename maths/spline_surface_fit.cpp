#include "maths/spline_surface_fit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "maths/bicubic_spline.h"
#include "maths/region_check.h"

namespace {

constexpr float tol = 0.001f;  // relative accuracy of fp against s
constexpr int max_iterations = 20;
constexpr float con1 = 0.1f, con9 = 0.9f, con4 = 0.04f;

// Sizes derived from the degrees and the knot bounds.
struct Sizes {
  int u, v;    // most B-splines in X and in Y
  int km;      // max(kx, ky) + 1
  int ne;      // max(nxest, nyest)
  int b1, b2;  // bandwidths of the observation and the smoothing triangle
  int ncest;   // most coefficients
  int nrint;   // most knot intervals, X and Y together
  int nreg;    // most panels
};

Sizes sizes(int kx, int ky, int nxest, int nyest) {
  Sizes z;
  z.u = nxest - kx - 1;
  z.v = nyest - ky - 1;
  z.km = std::max(kx, ky) + 1;
  z.ne = std::max(nxest, nyest);
  const int bx = kx * z.v + ky + 1, by = ky * z.u + kx + 1;
  if (bx <= by) {
    z.b1 = bx;
    z.b2 = z.b1 + z.v - ky;
  } else {
    z.b1 = by;
    z.b2 = z.b1 + z.u - kx;
  }
  z.ncest = z.u * z.v;
  z.nrint = (nxest - 2 * kx - 1) + (nyest - 2 * ky - 1);
  z.nreg = (nxest - 2 * kx - 1) * (nyest - 2 * ky - 1);
  return z;
}

// Givens rotation that zeroes piv against the diagonal element ww (>= 0).
inline void fpgivs(float piv, float& ww, float& cos, float& sin) {
  const float store = std::fabs(piv);
  float dd;
  if (store >= ww) {
    const float r = ww / piv;
    dd = static_cast<float>(store * std::sqrt(1.0 + static_cast<double>(r * r)));
  } else {
    const float r = piv / ww;
    dd = static_cast<float>(ww * std::sqrt(1.0 + static_cast<double>(r * r)));
  }
  cos = ww / dd;
  sin = piv / dd;
  ww = dd;
}

inline void fprota(float cos, float sin, float& a, float& b) {
  const float stor1 = a, stor2 = b;
  b = cos * stor2 + sin * stor1;
  a = cos * stor1 - sin * stor2;
}

// A banded upper triangle stored by rows: element (i, j), both 1-based, is
// column i + j - 1 of row i; j = 1 is the diagonal.
struct Band {
  float* p;
  int stride;
  float& operator()(int i, int j) const {
    return p[static_cast<std::ptrdiff_t>(i - 1) * stride + (j - 1)];
  }
};

// Back substitution of the triangle of order n and bandwidth k.
void fpback(const Band& a, const float* z, int n, int k, float* c) {
  c[n - 1] = z[n - 1] / a(n, 1);
  for (int i = n - 1; i >= 1; --i) {
    float store = z[i - 1];
    const int i1 = std::min(n - i, k - 1);
    for (int l = 1; l <= i1; ++l) store -= c[i + l - 1] * a(i, l + 1);
    c[i - 1] = store / a(i, 1);
  }
}

// Minimum-norm solution of the triangle a (order n, bandwidth m) whose
// diagonal elements at or below tol count as zero. Rows of such elements are
// rotated out into the rows below (their right side goes to sq); the other
// rows B are factorised as R U by rotating the dropped columns into them, and
// c = B' v with R R' v = the kept right side. a and f are destroyed; aa
// (n x m), ff (n) and h (m) are work space.
void fprank(const Band& a, float* f, int n, int m, float tol_rank, float* c, float& sq,
            int& rank, float* aa_space, float* ff, float* h) {
  sq = 0.0f;
  int defects = 0;
  for (int i = 1; i <= n; ++i) {
    if (a(i, 1) > tol_rank) continue;
    ++defects;
    if (i == n) continue;
    float yi = f[i - 1];
    for (int j = 1; j < m; ++j) h[j - 1] = a(i, j + 1);
    h[m - 1] = 0.0f;
    for (int ii = i + 1; ii <= n; ++ii) {
      const int i2 = std::min(n - ii, m - 1);
      const float piv = h[0];
      if (piv != 0.0f) {
        float cos, sin;
        fpgivs(piv, a(ii, 1), cos, sin);
        fprota(cos, sin, yi, f[ii - 1]);
        for (int j = 1; j <= i2; ++j) fprota(cos, sin, h[j], a(ii, j + 1));
      }
      for (int j = 1; j <= i2; ++j) h[j - 1] = h[j];
      h[i2] = 0.0f;
    }
    sq += yi * yi;
  }
  rank = n - defects;
  if (rank == 0) {
    std::fill(c, c + n, 0.0f);
    return;
  }

  // Reduced triangle of the kept rows and columns; kept[i] is the 1-based
  // reduced number of row i, 0 for a dropped one.
  std::vector<int> kept(static_cast<std::size_t>(n) + 1, 0);
  for (int i = 1, r = 0; i <= n; ++i)
    if (a(i, 1) > tol_rank) kept[i] = ++r;
  const Band aa{aa_space, m};
  std::fill(aa_space, aa_space + static_cast<std::ptrdiff_t>(rank) * m, 0.0f);
  for (int i = 1; i <= n; ++i) {
    const int ii = kept[i];
    if (ii == 0) continue;
    ff[ii - 1] = f[i - 1];
    for (int d = 0; d < m && i + d <= n; ++d)
      if (kept[i + d] != 0) aa(ii, kept[i + d] - ii + 1) = a(i, d + 1);
  }

  // Each dropped column is rotated into the reduced triangle from the right,
  // from the nearest kept row above it upwards.
  for (int i = 1, before = 0; i <= n; ++i) {
    if (kept[i] != 0) {
      ++before;
      continue;
    }
    if (before == 0) continue;
    int jj = 0;
    for (int k = 1; k <= std::min(i - 1, m - 1); ++k)
      if (kept[i - k] != 0) h[jj++] = a(i - k, k + 1);
    std::fill(h + jj, h + m, 0.0f);
    for (int row = before; row >= 1; --row) {
      const int j1 = std::min(row - 1, m - 1);
      const float piv = h[0];
      if (piv != 0.0f) {
        float cos, sin;
        fpgivs(piv, aa(row, 1), cos, sin);
        for (int j2 = 1; j2 <= j1; ++j2) fprota(cos, sin, h[j2], aa(row - j2, j2 + 1));
      }
      if (j1 == 0) break;
      for (int j2 = 1; j2 <= j1; ++j2) h[j2 - 1] = h[j2];
      h[j1] = 0.0f;
    }
  }

  // R w = ff, then R' v = w, accumulated in double.
  for (int i = rank; i >= 1; --i) {
    double store = ff[i - 1];
    for (int l = 1; l <= std::min(rank - i, m - 1); ++l)
      store -= static_cast<double>(ff[i + l - 1]) * aa(i, l + 1);
    ff[i - 1] = static_cast<float>(store / aa(i, 1));
  }
  for (int j = 1; j <= rank; ++j) {
    double store = ff[j - 1];
    for (int l = 1; l <= std::min(j - 1, m - 1); ++l)
      store -= static_cast<double>(ff[j - l - 1]) * aa(j - l, l + 1);
    ff[j - 1] = static_cast<float>(store / aa(j, 1));
  }
  // c = B' v over the kept rows of a.
  for (int i = 1; i <= n; ++i) {
    double store = 0.0;
    for (int d = 0; d < m && i - d >= 1; ++d) {
      const int row = i - d;
      if (kept[row] != 0) store += static_cast<double>(a(row, d + 1)) * ff[kept[row] - 1];
    }
    c[i - 1] = static_cast<float>(store);
  }
  // What putting the small diagonal elements to zero adds to the residuals.
  double extra = 0.0;
  for (int i = 1; i <= n; ++i) {
    if (kept[i] != 0) continue;
    double q = 0.0;
    for (int j = 1; j <= std::min(n - i, m - 1); ++j)
      q += static_cast<double>(c[i + j - 1]) * a(i, j + 1);
    const double t = static_cast<double>(a(i, 1)) * c[i - 1];
    extra += t * (t - q - q);
  }
  sq += static_cast<float>(extra);
}

// Jumps of the k-th derivative of the B-splines of degree k = k2 - 2 at the
// interior knots: b(l - k - 1, j), l = k + 2..n - k - 1, j = 1..k2, rows of
// `width` elements.
void fpdisc(const float* t, int n, int k2, float* b, int width) {
  const int k1 = k2 - 1, k = k1 - 1, nk1 = n - k1;
  const float fac = static_cast<float>(nk1 - k) / (t[nk1] - t[k1 - 1]);
  float h[12];
  for (int l = k2; l <= nk1; ++l) {
    const int lmk = l - k1;
    for (int j = 1; j <= k1; ++j) {
      h[j - 1] = t[l - 1] - t[l + j - k2 - 1];
      h[j + k1 - 1] = t[l - 1] - t[l + j - 1];
    }
    for (int j = 1; j <= k2; ++j) {
      const int lp = lmk + j - 1;
      float prod = h[j - 1];
      for (int i = 1; i <= k; ++i) prod = prod * h[j + i - 1] * fac;
      b[static_cast<std::ptrdiff_t>(lmk - 1) * width + (j - 1)] = (t[lp + k1 - 1] - t[lp - 1]) / prod;
    }
  }
}

// Next p from the rational interpolant through three points of f(p) - s;
// p3 < 0 stands for infinity. Keeps the bracket: f1 > 0 > f3.
float fprati(float& p1, float& f1, float p2, float f2, float& p3, float& f3) {
  float p;
  if (p3 > 0.0f) {
    const float h1 = f1 * (f2 - f3), h2 = f2 * (f3 - f1), h3 = f3 * (f1 - f2);
    p = -(p1 * p2 * h3 + p2 * p3 * h1 + p3 * p1 * h2) / (p1 * h1 + p2 * h2 + p3 * h3);
  } else {
    p = (p1 * (f1 - f3) * f2 - p2 * (f2 - f3) * f1) / ((f1 - f2) * f3);
  }
  if (f2 < 0.0f) {
    p3 = p2;
    f3 = f2;
  } else {
    p1 = p2;
    f1 = f2;
  }
  return p;
}

// One fit: the arguments of surfit in their roles, the pieces of the work
// arrays, and the state of the current knot set. X and Y exchange roles
// (by their pointers and counts) whenever that narrows the band.
class SurfaceFit {
 public:
  SurfaceFit(int iopt, int m, const float* x, const float* y, const float* z, const float* w,
             float xb, float xe, float yb, float ye, int kx, int ky, float s, int nxest,
             int nyest, float eps, int nx, float* tx, int ny, float* ty, float* c, float* wrk1,
             float* wrk2, int lwrk2, int* iwrk)
      : iopt_(iopt), m_(m), x_(x), y_(y), z_(z), w_(w), xb_(xb), xe_(xe), yb_(yb), ye_(ye),
        kx_(kx), ky_(ky), s_(s), nxe_(nxest), nye_(nyest), nx_(nx), tx_(tx), ny_(ny), ty_(ty),
        c_(c), wrk2_(wrk2), lwrk2_(lwrk2), sz_(sizes(kx, ky, nxest, nyest)) {
    eps_ = std::sqrt(eps);
    fp0_ = wrk1;
    float* p = wrk1 + 1;
    auto take = [&p](std::ptrdiff_t n) {
      float* q = p;
      p += n;
      return q;
    };
    q_ = take(static_cast<std::ptrdiff_t>(sz_.ncest) * sz_.b2);
    a_ = take(static_cast<std::ptrdiff_t>(sz_.ncest) * sz_.b1);
    f_ = take(sz_.ncest);
    ff_ = take(sz_.ncest);
    fpint_ = take(sz_.nrint);
    coord_ = take(sz_.nrint);
    h_ = take(sz_.b2);
    bx_ = take(static_cast<std::ptrdiff_t>(sz_.ne) * (sz_.km + 1));
    by_ = take(static_cast<std::ptrdiff_t>(sz_.ne) * (sz_.km + 1));
    spx_ = take(static_cast<std::ptrdiff_t>(m) * sz_.km);
    spy_ = take(static_cast<std::ptrdiff_t>(m) * sz_.km);
    nummer_ = iwrk;
    index_ = iwrk + m;
  }

  // Runs the fit; returns the result code, leaves fp, and the knot counts in
  // the original roles.
  int run(float& fp, int& nx, int& ny);

 private:
  void exchange_roles();
  void set_end_knots();
  void sort_into_panels();
  void observe_points();
  bool solve(Band tri, int band, float* rhs, bool keep);
  float residuals(bool per_interval);
  int add_knot();
  bool smooth(float fpms_spline);
  void restore_roles();

  int iopt_, m_;
  const float *x_, *y_, *z_, *w_;
  float xb_, xe_, yb_, ye_;
  int kx_, ky_;
  float s_;
  int nxe_, nye_;
  int nx_;
  float* tx_;
  int ny_;
  float* ty_;
  float* c_;
  float* wrk2_;
  int lwrk2_;
  Sizes sz_;

  float eps_ = 0.0f, acc_ = 0.0f, fp_ = 0.0f;
  float* fp0_;
  float *q_, *a_, *f_, *ff_, *fpint_, *coord_, *h_, *bx_, *by_, *spx_, *spy_;
  int *nummer_, *index_;

  bool exchanged_ = false;
  int ier_ = 0;
  int nxx_ = 0, nyy_ = 0, nrint_ = 0, nreg_ = 0;
  int nk1x_ = 0, nk1y_ = 0, ncof_ = 0, iband1_ = 0, iband_ = 0, rank_ = 0;
  std::vector<float> spare_q_, spare_h_;  // only when kx != ky outgrows the bounds
};

void SurfaceFit::exchange_roles() {
  std::swap(x_, y_);
  std::swap(xb_, yb_);
  std::swap(xe_, ye_);
  std::swap(tx_, ty_);
  std::swap(nx_, ny_);
  std::swap(nxe_, nye_);
  std::swap(nxx_, nyy_);
  std::swap(kx_, ky_);
  exchanged_ = !exchanged_;
}

void SurfaceFit::set_end_knots() {
  for (int i = 0; i <= kx_; ++i) {
    tx_[i] = xb_;
    tx_[nx_ - 1 - i] = xe_;
  }
  for (int i = 0; i <= ky_; ++i) {
    ty_[i] = yb_;
    ty_[ny_ - 1 - i] = ye_;
  }
}

// Each point goes on the front of the list of its panel: the largest X
// interval l in kx + 1..nx - kx - 1 with tx(l) <= x (the last one also takes
// x = xe), likewise in Y.
void SurfaceFit::sort_into_panels() {
  const int nk1x = nx_ - kx_ - 1, nk1y = ny_ - ky_ - 1;
  std::fill(index_, index_ + nreg_, 0);
  for (int im = 1; im <= m_; ++im) {
    const float xi = x_[im - 1], yi = y_[im - 1];
    const int l = kx_ + 1 + static_cast<int>(std::upper_bound(tx_ + kx_ + 1, tx_ + nk1x, xi) -
                                             (tx_ + kx_ + 1));
    const int k = ky_ + 1 + static_cast<int>(std::upper_bound(ty_ + ky_ + 1, ty_ + nk1y, yi) -
                                             (ty_ + ky_ + 1));
    const int num = (l - kx_ - 1) * nyy_ + k - ky_;
    nummer_[im - 1] = index_[num - 1];
    index_[num - 1] = im;
  }
}

// Builds the triangle of the observation matrix by rotating in one row per
// point, panel by panel; stores the B-spline values of every point.
void SurfaceFit::observe_points() {
  const int kx1 = kx_ + 1, ky1 = ky_ + 1, km = sz_.km;
  const Band a{a_, sz_.b1};
  std::fill(f_, f_ + ncof_, 0.0f);
  for (int i = 1; i <= ncof_; ++i) std::fill(&a(i, 1), &a(i, 1) + iband_, 0.0f);
  fp_ = 0.0f;
  float hx[6], hy[6];
  for (int num = 1; num <= nreg_; ++num) {
    const int lx = (num - 1) / nyy_, ly = (num - 1) - lx * nyy_;
    const int jrot = lx * nk1y_ + ly;
    for (int in = index_[num - 1]; in != 0; in = nummer_[in - 1]) {
      const float wi = w_[in - 1];
      float zi = z_[in - 1] * wi;
      fpbspl(tx_, kx_, x_[in - 1], lx + kx1, hx);
      fpbspl(ty_, ky_, y_[in - 1], ly + ky1, hy);
      float* sx = spx_ + static_cast<std::ptrdiff_t>(in - 1) * km;
      float* sy = spy_ + static_cast<std::ptrdiff_t>(in - 1) * km;
      std::copy(hx, hx + kx1, sx);
      std::copy(hy, hy + ky1, sy);
      std::fill(h_, h_ + iband_, 0.0f);
      for (int i = 0; i < kx1; ++i)
        for (int j = 0; j < ky1; ++j) h_[i * nk1y_ + j] = hx[i] * hy[j] * wi;
      int irot = jrot;
      for (int i = 1; i <= iband_; ++i) {
        ++irot;
        const float piv = h_[i - 1];
        if (piv == 0.0f) continue;
        float cos, sin;
        fpgivs(piv, a(irot, 1), cos, sin);
        fprota(cos, sin, zi, f_[irot - 1]);
        if (i == iband_) break;
        for (int j = i + 1, i2 = 2; j <= iband_; ++j, ++i2) fprota(cos, sin, h_[j - 1], a(irot, i2));
      }
      fp_ += zi * zi;
    }
  }
}

// Solves the triangle into c: by back substitution at full rank, else by
// the minimum-norm solution (into fp as well). keep: work on a copy (in q,
// ff) so that the triangle survives. False when wrk2 is too short; ier_ then
// holds the length needed.
bool SurfaceFit::solve(Band tri, int band, float* rhs, bool keep) {
  float dmax = 0.0f;
  for (int i = 1; i <= ncof_; ++i) dmax = std::max(dmax, tri(i, 1));
  const float sigma = eps_ * dmax;
  bool full = true;
  for (int i = 1; i <= ncof_ && full; ++i) full = tri(i, 1) > sigma;
  if (full) {
    fpback(tri, rhs, ncof_, band, c_);
    rank_ = ncof_;
    return true;
  }
  const long long needed = static_cast<long long>(ncof_) * band + ncof_ + band;
  if (lwrk2_ < needed) {
    ier_ = static_cast<int>(needed);
    return false;
  }
  if (keep) {
    const Band q{q_, sz_.b2};
    for (int i = 1; i <= ncof_; ++i) std::copy(&tri(i, 1), &tri(i, 1) + band, &q(i, 1));
    std::copy(rhs, rhs + ncof_, ff_);
    tri = q;
    rhs = ff_;
  }
  float sq = 0.0f;
  fprank(tri, rhs, ncof_, band, sigma, c_, sq, rank_, wrk2_ + ncof_ + band, wrk2_,
         wrk2_ + ncof_);
  fp_ += sq;
  return true;
}

// Weighted sum of squared residuals of the current coefficients; with
// per_interval also their sums (and coordinate-weighted sums) per knot
// interval, X intervals first.
float SurfaceFit::residuals(bool per_interval) {
  const int kx1 = kx_ + 1, ky1 = ky_ + 1, km = sz_.km;
  if (per_interval) {
    std::fill(fpint_, fpint_ + nrint_, 0.0f);
    std::fill(coord_, coord_ + nrint_, 0.0f);
  }
  float fp = 0.0f;
  for (int num = 1; num <= nreg_; ++num) {
    const int lx = (num - 1) / nyy_, ly = (num - 1) - lx * nyy_;
    const int jrot = lx * nk1y_ + ly;
    for (int in = index_[num - 1]; in != 0; in = nummer_[in - 1]) {
      const float* sx = spx_ + static_cast<std::ptrdiff_t>(in - 1) * km;
      const float* sy = spy_ + static_cast<std::ptrdiff_t>(in - 1) * km;
      float store = 0.0f;
      for (int i = 0; i < kx1; ++i) {
        const float* cr = c_ + jrot + i * nk1y_;
        for (int j = 0; j < ky1; ++j) store += sx[i] * sy[j] * cr[j];
      }
      const float r = w_[in - 1] * (z_[in - 1] - store);
      const float r2 = r * r;
      fp += r2;
      if (per_interval) {
        fpint_[lx] += r2;
        coord_[lx] += r2 * x_[in - 1];
        fpint_[nxx_ + ly] += r2;
        coord_[nxx_ + ly] += r2 * y_[in - 1];
      }
    }
  }
  return fp;
}

// Adds a knot where the residuals are largest, at their weighted mean
// position, refusing positions too close to a neighbouring knot. Returns 0
// when one was added, else the result code.
int SurfaceFit::add_knot() {
  for (;;) {
    const int l1 = nx_ == nxe_ ? nxx_ + 1 : 1;
    const int l2 = ny_ == nye_ ? nxx_ : nrint_;
    if (l1 > l2) return 1;
    int l = 0;
    float fpmax = 0.0f;
    for (int i = l1; i <= l2; ++i)
      if (fpint_[i - 1] > fpmax) {
        l = i;
        fpmax = fpint_[i - 1];
      }
    if (l == 0) return 5;
    const float arg = coord_[l - 1] / fpint_[l - 1];
    fpint_[l - 1] = 0.0f;
    float* t = tx_;
    int* n = &nx_;
    int j = l + kx_ + 1;
    if (l > nxx_) {
      t = ty_;
      n = &ny_;
      j = l + ky_ + 1 - nxx_;
    }
    const float fac1 = t[j - 1] - arg, fac2 = arg - t[j - 2];
    if (fac1 > 10.0f * fac2 || fac2 > 10.0f * fac1) continue;
    for (int i = *n; i >= j; --i) t[i] = t[i - 1];
    t[j - 1] = arg;
    ++*n;
    return 0;
  }
}

// The smoothing spline on the final knots: the observation triangle is
// extended by the derivative-jump rows weighted 1/p, with p iterated until
// fp = s within acc. True when accepted; otherwise ier_ tells why not.
bool SurfaceFit::smooth(float fpms_spline) {
  const int kx1 = kx_ + 1, ky1 = ky_ + 1, kx2 = kx1 + 1, ky2 = ky1 + 1;
  const int width = sz_.km + 1;
  if (nk1x_ != kx1) fpdisc(tx_, nx_, kx2, bx_, width);
  if (nk1y_ != ky1) fpdisc(ty_, ny_, ky2, by_, width);
  const Band a{a_, sz_.b1};
  float p1 = 0.0f, f1 = *fp0_ - s_, p3 = -1.0f, f3 = fpms_spline;
  float p = 0.0f;
  for (int i = 1; i <= ncof_; ++i) p += a(i, 1);
  p = static_cast<float>(ncof_) / p;
  const int iband3 = kx1 * nk1y_, iband4 = iband3 + 1;
  // The bounds hold this band for equal degrees; other degrees may outgrow them.
  Band q{q_, sz_.b2};
  float* h = h_;
  if (iband4 > sz_.b2) {
    spare_q_.assign(static_cast<std::size_t>(ncof_) * iband4, 0.0f);
    spare_h_.assign(static_cast<std::size_t>(iband4), 0.0f);
    q = Band{spare_q_.data(), iband4};
    h = spare_h_.data();
  }
  bool ich1 = false, ich3 = false;

  // Rotates the row h (right side 0) into q from column jrot on, the row
  // moving one place left at each column; `reach` more elements follow the pivot.
  auto rotate_in = [&](int jrot, int reach) {
    float zi = 0.0f;
    for (int irot = jrot; irot <= ncof_; ++irot) {
      const float piv = h[0];
      const int i2 = std::min(reach, ncof_ - irot);
      if (piv != 0.0f) {
        float cos, sin;
        fpgivs(piv, q(irot, 1), cos, sin);
        fprota(cos, sin, zi, ff_[irot - 1]);
        if (i2 == 0) break;
        for (int l = 1; l <= i2; ++l) fprota(cos, sin, h[l], q(irot, l + 1));
      } else if (i2 <= 0) {
        continue;
      }
      for (int l = 1; l <= i2; ++l) h[l - 1] = h[l];
      h[i2] = 0.0f;
    }
  };

  for (int iter = 1; iter <= max_iterations; ++iter) {
    const float pinv = 1.0f / p;
    for (int i = 1; i <= ncof_; ++i) {
      std::copy(&a(i, 1), &a(i, 1) + iband_, &q(i, 1));
      std::fill(&q(i, 1) + iband_, &q(i, 1) + iband4, 0.0f);
    }
    std::copy(f_, f_ + ncof_, ff_);
    if (nk1y_ != ky1) {
      for (int i = ky2; i <= nk1y_; ++i) {
        const int ii = i - ky1;
        for (int j = 1; j <= nk1x_; ++j) {
          std::fill(h, h + iband_, 0.0f);
          for (int l = 1; l <= ky2; ++l)
            h[l - 1] = by_[static_cast<std::ptrdiff_t>(ii - 1) * width + (l - 1)] * pinv;
          rotate_in((j - 1) * nk1y_ + ii, iband1_);
        }
      }
    }
    if (nk1x_ != kx1) {
      for (int i = kx2; i <= nk1x_; ++i) {
        const int ii = i - kx1;
        for (int j = 1; j <= nk1y_; ++j) {
          std::fill(h, h + iband4, 0.0f);
          for (int l = 1; l <= kx2; ++l)
            h[(l - 1) * nk1y_] = bx_[static_cast<std::ptrdiff_t>(ii - 1) * width + (l - 1)] * pinv;
          rotate_in((i - kx2) * nk1y_ + j, iband3);
        }
      }
    }
    fp_ = 0.0f;
    if (!solve(q, iband4, ff_, false)) return false;
    fp_ = residuals(false);
    const float fpms = fp_ - s_;
    if (std::fabs(fpms) <= acc_) return true;
    if (iter == max_iterations) break;
    const float p2 = p, f2 = fpms;
    if (!ich3) {
      if (f2 - f3 <= acc_) {
        // p was too large.
        p3 = p2;
        f3 = f2;
        p = p * con4;
        if (p <= p1) p = p1 * con9 + p2 * con1;
        continue;
      }
      if (f2 < 0.0f) ich3 = true;
    }
    if (!ich1) {
      if (f1 - f2 <= acc_) {
        // p was too small.
        p1 = p2;
        f1 = f2;
        p = p / con4;
        if (p3 >= 0.0f && p >= p3) p = p2 * con1 + p3 * con9;
        continue;
      }
      if (f2 > 0.0f) ich1 = true;
    }
    if (f2 >= f1 || f2 <= f3) {
      ier_ = 2;
      return false;
    }
    p = fprati(p1, f1, p2, f2, p3, f3);
  }
  ier_ = 3;
  return false;
}

// Back to the caller's roles: the coefficients transposed into the layout
// with the original Y index fastest.
void SurfaceFit::restore_roles() {
  if (!exchanged_) return;
  const int nk1x = nx_ - kx_ - 1, nk1y = ny_ - ky_ - 1;
  for (int i = 0; i < nk1x; ++i)
    for (int j = 0; j < nk1y; ++j) f_[j * nk1x + i] = c_[i * nk1y + j];
  std::copy(f_, f_ + nk1x * nk1y, c_);
  exchange_roles();
}

int SurfaceFit::run(float& fp, int& nx, int& ny) {
  if (iopt_ >= 0) acc_ = tol * s_;
  if (iopt_ == 0 || (iopt_ == 1 && *fp0_ <= s_)) {
    nx_ = 2 * (kx_ + 1);
    ny_ = 2 * (ky_ + 1);
    ier_ = -2;
  }
  // accepted: a surface whose result code may become -rank.
  bool accepted = false;
  float fpms = 0.0f;
  bool to_smoothing = true;
  for (int pass = 1; pass <= m_; ++pass) {
    set_end_knots();
    nxx_ = nx_ - 2 * kx_ - 1;
    nyy_ = ny_ - 2 * ky_ - 1;
    nrint_ = nxx_ + nyy_;
    nreg_ = nxx_ * nyy_;
    iband1_ = kx_ * (ny_ - ky_ - 1) + ky_;
    const int other = ky_ * (nx_ - kx_ - 1) + kx_;
    if (iband1_ > other) {
      iband1_ = other;
      exchange_roles();
    }
    iband_ = iband1_ + 1;
    sort_into_panels();
    nk1x_ = nx_ - kx_ - 1;
    nk1y_ = ny_ - ky_ - 1;
    ncof_ = nk1x_ * nk1y_;
    observe_points();
    if (!solve(Band{a_, sz_.b1}, iband_, f_, true)) {
      to_smoothing = false;
      break;
    }
    if (ier_ == -2) *fp0_ = fp_;
    if (iopt_ < 0) {
      accepted = true;
      to_smoothing = false;
      break;
    }
    fpms = fp_ - s_;
    if (std::fabs(fpms) <= acc_) {
      if (fp_ <= 0.0f) {
        ier_ = -1;
        fp_ = 0.0f;
      }
      accepted = true;
      to_smoothing = false;
      break;
    }
    if (fpms < 0.0f) break;
    if (ncof_ > m_) {
      ier_ = 4;
      to_smoothing = false;
      break;
    }
    ier_ = 0;
    residuals(true);
    if (const int code = add_knot(); code != 0) {
      ier_ = code;
      to_smoothing = false;
      break;
    }
  }
  // The polynomial is returned as it is when it is already smooth enough.
  if (to_smoothing && ier_ != -2) accepted = smooth(fpms);
  if (accepted && rank_ < ncof_) ier_ = -rank_;
  restore_roles();
  fp = fp_;
  nx = nx_;
  ny = ny_;
  return ier_;
}

}  // namespace

int surfit_lwrk1(int m, int kx, int ky, int nxest, int nyest) {
  const Sizes z = sizes(kx, ky, nxest, nyest);
  return z.u * z.v * (2 + z.b1 + z.b2) +
         2 * (z.u + z.v + z.km * (m + z.ne) + z.ne - kx - ky) + z.b2 + 1;
}

int surfit_lwrk2(int kx, int ky, int nxest, int nyest) {
  const Sizes z = sizes(kx, ky, nxest, nyest);
  return z.u * z.v * (z.b2 + 1) + z.b2;
}

int surfit_kwrk(int m, int kx, int ky, int nxest, int nyest) {
  return m + (nxest - 2 * kx - 1) * (nyest - 2 * ky - 1);
}

void surfit(int iopt, int m, const float* x, const float* y, const float* z, const float* w,
            float xb, float xe, float yb, float ye, int kx, int ky, float s, int nxest,
            int nyest, int nmax, float eps, int& nx, float* tx, int& ny, float* ty, float* c,
            float& fp, float* wrk1, int lwrk1, float* wrk2, int lwrk2, int* iwrk, int kwrk,
            int& ier) {
  ier = 10;
  auto refuse = [](const char* what) { ma_write_stdout(std::string("SURFIT ERROR: ") + what); };
  if (eps <= 0.0f || eps >= 1.0f) return refuse("eps is incorrectly defined");
  if (kx <= 0 || kx > 5) return refuse("kx is incorrectly defined");
  if (ky <= 0 || ky > 5) return refuse("ky is incorrectly defined");
  if (iopt < -1 || iopt > 1) return refuse("iopt is incorrectly defined");
  if (m < (kx + 1) * (ky + 1)) return refuse("m is too small wrt kx and ky");
  if (nxest < 2 * (kx + 1) || nxest > nmax) return refuse("nxest is out of range");
  if (nyest < 2 * (ky + 1) || nyest > nmax) return refuse("nyest is out of range");
  if (lwrk1 < surfit_lwrk1(m, kx, ky, nxest, nyest)) return refuse("lwrk1 is too small");
  if (kwrk < surfit_kwrk(m, kx, ky, nxest, nyest)) return refuse("kwrk is too small");
  if (xb >= xe) return refuse("xb >= xe");
  if (yb >= ye) return refuse("yb >= ye");
  for (int i = 0; i < m; ++i) {
    if (w[i] <= 0.0f) return refuse("Zero or negative weight");
    if (x[i] < xb || x[i] > xe) return refuse("X-coordinate out of range");
    if (y[i] < yb || y[i] > ye) return refuse("Y-coordinate out of range");
  }
  if (iopt == -1) {
    // Given knots: the end knots are set, the interior ones must increase.
    auto knots_ok = [](int n, int k, float* t, float b, float e) {
      t[k] = b;
      t[n - k - 1] = e;
      for (int i = k; i < n - k - 1; ++i)
        if (t[i + 1] <= t[i]) return false;
      return true;
    };
    if (nx < 2 * (kx + 1) || nx > nxest) return refuse("nx out of range");
    if (!knots_ok(nx, kx, tx, xb, xe)) return;
    if (ny < 2 * (ky + 1) || ny > nyest) return refuse("ny out of range");
    if (!knots_ok(ny, ky, ty, yb, ye)) return;
  } else if (s < 0.0f) {
    return refuse("s negative");
  }
  SurfaceFit fit(iopt, m, x, y, z, w, xb, xe, yb, ye, kx, ky, s, nxest, nyest, eps, nx, tx, ny,
                 ty, c, wrk1, wrk2, lwrk2, iwrk);
  int nx_out = nx, ny_out = ny;
  ier = fit.run(fp, nx_out, ny_out);
  if (iopt >= 0) {
    nx = nx_out;
    ny = ny_out;
  }
}
