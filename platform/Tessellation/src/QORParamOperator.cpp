#include "QORParamOperator.h"

#include <cholmod.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

struct Vec {
  double x, y, z;
};
Vec Sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(const Vec& a, const Vec& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Norm(const Vec& a) { return std::sqrt(Dot(a, a)); }

// One row of the sparse least-squares system: up to six (column, value)
// entries and its right-hand side.
struct Row {
  int col[6];
  double val[6];
  int count = 0;
  double rhs = 0;
};

// Solves the least-squares system of rows through a sparse Cholesky
// factorization of its normal equations (CHOLMOD, fill-reducing ordering):
// its cost grows about linearly with the mesh, where iterations grow with
// the mesh's diameter. False when the factorization cannot be made (memory,
// or a matrix that is not definite); sol is then untouched.
bool SolveDirect(const std::vector<Row>& rows, int unknowns, std::vector<double>& sol) {
  cholmod_common common;
  cholmod_start(&common);
  common.print = 0;
  common.error_handler = nullptr;
  // AMD and the simplicial factorization: the supernodal one and the
  // nested-dissection orderings run worker threads that spin on a busy
  // machine, and a surface mesh gives them little to share.
  common.nmethods = 1;
  common.method[0].ordering = CHOLMOD_AMD;
  common.supernodal = CHOLMOD_SIMPLICIAL;
  bool solved = false;
  size_t entries = 0;
  for (const Row& row : rows) entries += size_t(row.count) * size_t(row.count + 1) / 2;
  cholmod_triplet* triplet =
      cholmod_allocate_triplet(size_t(unknowns), size_t(unknowns), entries, 1, CHOLMOD_REAL, &common);
  cholmod_dense* rhs = cholmod_zeros(size_t(unknowns), 1, CHOLMOD_REAL, &common);
  if (triplet && rhs) {
    auto* ti = static_cast<int*>(triplet->i);
    auto* tj = static_cast<int*>(triplet->j);
    auto* tx = static_cast<double*>(triplet->x);
    auto* b = static_cast<double*>(rhs->x);
    size_t k = 0;
    // Upper triangle of A^T A, and A^T rhs.
    for (const Row& row : rows)
      for (int m = 0; m < row.count; ++m) {
        b[row.col[m]] += row.val[m] * row.rhs;
        for (int n = 0; n < row.count; ++n) {
          if (row.col[m] > row.col[n]) continue;
          if (row.col[m] == row.col[n] && n < m) continue;
          ti[k] = row.col[m], tj[k] = row.col[n], tx[k] = row.val[m] * row.val[n];
          ++k;
        }
      }
    triplet->nnz = k;
    cholmod_sparse* matrix = cholmod_triplet_to_sparse(triplet, k, &common);
    cholmod_factor* factor = matrix ? cholmod_analyze(matrix, &common) : nullptr;
    if (factor && cholmod_factorize(matrix, factor, &common) && common.status == CHOLMOD_OK) {
      cholmod_dense* x = cholmod_solve(CHOLMOD_A, factor, rhs, &common);
      if (x) {
        const auto* values = static_cast<const double*>(x->x);
        sol.assign(values, values + unknowns);
        solved = true;
        cholmod_free_dense(&x, &common);
      }
    }
    cholmod_free_factor(&factor, &common);
    cholmod_free_sparse(&matrix, &common);
  }
  cholmod_free_dense(&rhs, &common);
  cholmod_free_triplet(&triplet, &common);
  cholmod_finish(&common);
  return solved;
}

}  // namespace

QORParamOperator::QORParamOperator(const int* triangles, const int* neighbours, const double* vertices,
                                   int nbTriangles, int nbVertices, int mode)
    : nbTriangles_(nbTriangles), nbVertices_(nbVertices), mode_(mode) {
  if (!triangles || !neighbours || !vertices || nbTriangles <= 0 || nbVertices <= 0) {
    nbTriangles_ = nbVertices_ = 0;
    return;
  }
  try {
    triangles_.assign(triangles, triangles + 3 * nbTriangles);
    neighbours_.assign(neighbours, neighbours + 3 * nbTriangles);
    vertices_.assign(vertices, vertices + 3 * nbVertices);
  } catch (const std::bad_alloc&) {
    nbTriangles_ = nbVertices_ = 0;
  }
}

int QORParamOperator::Run(void*) {
  uv_.clear();
  if (mode_ != 1 || nbTriangles_ <= 0 || nbVertices_ <= 0) return 1;
  const int T = nbTriangles_, N = nbVertices_;
  for (int i : triangles_)
    if (i < 0 || i >= N) return 1;
  for (double c : vertices_)
    if (!std::isfinite(c)) return 1;
  auto vertex = [&](int i) { return Vec{vertices_[3 * i], vertices_[3 * i + 1], vertices_[3 * i + 2]}; };

  try {
    // One piece through the edges, every vertex used, and a boundary.
    std::vector<char> seen(T, 0), used(N, 0);
    std::vector<int> stack{0};
    seen[0] = 1;
    int reached = 1;
    bool boundary = false;
    double longest = -1;
    int pinA = -1, pinB = -1;
    while (!stack.empty()) {
      const int t = stack.back();
      stack.pop_back();
      for (int e = 0; e < 3; ++e) {
        const int n = neighbours_[3 * t + e];
        if (n < 0 || n >= T) {
          boundary = true;
          const int a = triangles_[3 * t + e], b = triangles_[3 * t + (e + 1) % 3];
          const double length = Norm(Sub(vertex(b), vertex(a)));
          if (length > longest) longest = length, pinA = a, pinB = b;
          continue;
        }
        if (!seen[n]) seen[n] = 1, ++reached, stack.push_back(n);
      }
    }
    for (int i : triangles_) used[i] = 1;
    if (reached != T || !boundary || std::count(used.begin(), used.end(), 0) != 0) return 2;
    if (!(longest > 0)) return 2;

    // Unknowns: u and v of every vertex but the two pinned ones, which lie on
    // the u axis at their model distance.
    std::vector<int> column(N, -1);
    int unknowns = 0;
    for (int i = 0; i < N; ++i)
      if (i != pinA && i != pinB) column[i] = unknowns++, ++unknowns;
    double pinned[2][2] = {{0, 0}, {longest, 0}};
    auto pinIndex = [&](int i) { return i == pinA ? 0 : (i == pinB ? 1 : -1); };

    std::vector<Row> rows;
    rows.reserve(2 * static_cast<size_t>(T));
    std::vector<char> shaped(N, 0);
    for (int t = 0; t < T; ++t) {
      const int id[3] = {triangles_[3 * t], triangles_[3 * t + 1], triangles_[3 * t + 2]};
      const Vec p0 = vertex(id[0]), p1 = vertex(id[1]), p2 = vertex(id[2]);
      const Vec e1 = Sub(p1, p0), e2 = Sub(p2, p0);
      const Vec normal = Cross(e1, e2);
      const double twiceArea = Norm(normal);
      const double l1 = Norm(e1);
      // Triangles without area carry no shape to keep.
      if (!(twiceArea > 1e-12 * std::max(1.0, Dot(e1, e1) + Dot(e2, e2))) || !(l1 > 0)) continue;
      const Vec ax{e1.x / l1, e1.y / l1, e1.z / l1};
      const Vec ay = Cross(Vec{normal.x / twiceArea, normal.y / twiceArea, normal.z / twiceArea}, ax);
      const double x[3] = {0, l1, Dot(e2, ax)}, y[3] = {0, 0, Dot(e2, ay)};
      const double scale = 1.0 / std::sqrt(twiceArea);
      Row re, im;
      for (int j = 0; j < 3; ++j) {
        shaped[id[j]] = 1;
        // W_j = (x_{j+2} - x_{j+1}) + i (y_{j+2} - y_{j+1}); the map is
        // conformal where sum W_j (u_j + i v_j) vanishes.
        const double a = (x[(j + 2) % 3] - x[(j + 1) % 3]) * scale;
        const double b = (y[(j + 2) % 3] - y[(j + 1) % 3]) * scale;
        const int pin = pinIndex(id[j]);
        if (pin >= 0) {
          const double u = pinned[pin][0], v = pinned[pin][1];
          re.rhs -= a * u - b * v;
          im.rhs -= b * u + a * v;
          continue;
        }
        const int cu = column[id[j]], cv = cu + 1;
        re.col[re.count] = cu, re.val[re.count++] = a;
        re.col[re.count] = cv, re.val[re.count++] = -b;
        im.col[im.count] = cu, im.val[im.count++] = b;
        im.col[im.count] = cv, im.val[im.count++] = a;
      }
      rows.push_back(re);
      rows.push_back(im);
    }
    // A vertex held only by flat triangles would have no place of its own.
    if (rows.empty() || std::count(shaped.begin(), shaped.end(), 0) != 0) return 2;

    std::vector<double> sol;
    if (!SolveDirect(rows, unknowns, sol)) {
      // Conjugate gradients on the normal equations (CGLS), with the columns
      // scaled to unit length (a Jacobi preconditioner): triangles of very
      // different sizes otherwise slow the solution down by orders.
      std::vector<double> scale(unknowns, 0.0);
      for (const Row& row : rows)
        for (int m = 0; m < row.count; ++m) scale[row.col[m]] += row.val[m] * row.val[m];
      for (double& value : scale) value = value > 0 ? 1.0 / std::sqrt(value) : 0.0;
      for (Row& row : rows)
        for (int m = 0; m < row.count; ++m) row.val[m] *= scale[row.col[m]];

      sol.assign(unknowns, 0.0);
      std::vector<double> r(rows.size()), s(unknowns), p(unknowns), q(rows.size());
      for (size_t k = 0; k < rows.size(); ++k) r[k] = rows[k].rhs;
      auto applyT = [&](const std::vector<double>& in, std::vector<double>& out) {
        std::fill(out.begin(), out.end(), 0.0);
        for (size_t k = 0; k < rows.size(); ++k)
          for (int m = 0; m < rows[k].count; ++m) out[rows[k].col[m]] += rows[k].val[m] * in[k];
      };
      applyT(r, s);
      p = s;
      double gamma = 0;
      for (double value : s) gamma += value * value;
      const double stop = std::max(gamma, 1e-300) * 1e-26;
      const int maxIterations = std::max(100, 20 * unknowns);
      int iteration = 0;
      for (; iteration < maxIterations && gamma > stop; ++iteration) {
        for (size_t k = 0; k < rows.size(); ++k) {
          double sum = 0;
          for (int m = 0; m < rows[k].count; ++m) sum += rows[k].val[m] * p[rows[k].col[m]];
          q[k] = sum;
        }
        double qq = 0;
        for (double value : q) qq += value * value;
        if (!(qq > 0)) break;
        const double alpha = gamma / qq;
        for (int i = 0; i < unknowns; ++i) sol[i] += alpha * p[i];
        for (size_t k = 0; k < rows.size(); ++k) r[k] -= alpha * q[k];
        applyT(r, s);
        double next = 0;
        for (double value : s) next += value * value;
        const double beta = next / gamma;
        gamma = next;
        for (int i = 0; i < unknowns; ++i) p[i] = s[i] + beta * p[i];
      }
      if (gamma > stop * 1e6) return 3;
      for (int i = 0; i < unknowns; ++i) sol[i] *= scale[i];
    }

    std::vector<double> uv(2 * static_cast<size_t>(N));
    for (int i = 0; i < N; ++i) {
      const int pin = pinIndex(i);
      uv[2 * i] = pin >= 0 ? pinned[pin][0] : sol[column[i]];
      uv[2 * i + 1] = pin >= 0 ? pinned[pin][1] : sol[column[i] + 1];
      if (!std::isfinite(uv[2 * i]) || !std::isfinite(uv[2 * i + 1])) return 3;
    }
    uv_.swap(uv);
  } catch (const std::bad_alloc&) {
    uv_.clear();
    return 1;
  }
  return 0;
}

void QORParamOperator::GetUVLimits(double& uMin, double& vMin, double& uMax, double& vMax) const {
  uMin = vMin = uMax = vMax = 0;
  for (size_t i = 0; i < uv_.size(); i += 2) {
    if (i == 0 || uv_[i] < uMin) uMin = uv_[i];
    if (i == 0 || uv_[i] > uMax) uMax = uv_[i];
    if (i == 0 || uv_[i + 1] < vMin) vMin = uv_[i + 1];
    if (i == 0 || uv_[i + 1] > vMax) vMax = uv_[i + 1];
  }
}

bool QORParamOperator::GetUVforVertex(int index, double& u, double& v) const {
  if (index < 0 || 2 * static_cast<size_t>(index) + 1 >= uv_.size()) return false;
  u = uv_[2 * index];
  v = uv_[2 * index + 1];
  return true;
}
