#include "sonveil/diarization/offline/vbx_clustering.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "platform/base/number_format.h"
#include "sonveil/runtime/shared_errors.h"

namespace sonveil {

namespace {

constexpr double kLog2Pi = 1.8378770664093453;

bool positiveFinite(double v) { return v > 0.0 && std::isfinite(v); }

// Softmax of `z` into `row` through the scratch `e`, or the uniform row when the exponentials
// do not sum to a positive finite value. Returns the log of the unnormalized sum (the maximum
// alone in the uniform case).
double softmaxRow(const std::vector<double>& z, std::vector<double>& e, double* row, double uniform) {
  const std::size_t S = z.size();
  double m = 0.0;
  for (std::size_t j = 0; j < S; ++j) m = j == 0 ? z[j] : std::max(m, z[j]);
  double total = 0.0;
  for (std::size_t j = 0; j < S; ++j) {
    e[j] = std::exp(z[j] - m);
    total += e[j];
  }
  if (!positiveFinite(total)) {
    std::fill(row, row + S, uniform);
    return m;
  }
  const double inv = 1.0 / total;
  for (std::size_t j = 0; j < S; ++j) row[j] = e[j] * inv;
  return m + std::log(total);
}

std::size_t argmaxFirst(const std::vector<double>& row) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < row.size(); ++i) {
    if (row[i] > row[best]) best = i;
  }
  return best;
}

}  // namespace

int VBxOutput::activeClusterCount() const {
  if (pi.empty()) return numClusters;
  int count = 0;
  for (double p : pi) {
    if (p > activeClusterEpsilon) ++count;
  }
  return count;
}

int VBxOutput::assignedClusterCount() const {
  if (gamma.empty()) return activeClusterCount();
  std::set<std::size_t> columns;
  for (const auto& row : gamma) {
    if (!row.empty()) columns.insert(argmaxFirst(row));
  }
  return columns.empty() ? activeClusterCount() : static_cast<int>(columns.size());
}

VBxOutput VBxClustering::refine(const std::vector<std::vector<double>>& rhoFeatures,
                                const std::vector<int>& initialClusters) const {
  const std::size_t n = rhoFeatures.size();
  if (n == 0) return VBxOutput{};
  const std::size_t d = rhoFeatures.front().size();
  if (d == 0) {
    logger_.error("VBx received empty feature vectors");
    return VBxOutput{};
  }

  std::vector<double> phi = psi_;
  if (phi.size() != d) {
    logger_.warning("PLDA psi dimension (" + std::to_string(psi_.size()) +
                    ") mismatches rho dimension (" + std::to_string(d) +
                    "); falling back to identity");
    phi.assign(d, 1.0);
  }

  std::map<int, int> histogram;
  for (int label : initialClusters) ++histogram[label];
  const std::size_t s = std::max<std::size_t>(histogram.size(), 1);
  {
    std::ostringstream text;
    text << "VBx warm start clusters: " << s << " histogram: [";
    bool first = true;
    for (const auto& [label, count] : histogram) {
      text << (first ? "" : ", ") << label << ": " << count;
      first = false;
    }
    text << "]";
    logger_.debug(text.str());
  }

  std::vector<double> x;
  x.reserve(n * d);
  for (const auto& row : rhoFeatures) {
    for (std::size_t k = 0; k < d; ++k) x.push_back(k < row.size() ? row[k] : 0.0);
  }

  std::vector<double> initialGamma(n * s, 0.0);
  if (!initialClusters.empty()) {
    for (std::size_t i = 0; i < n && i < initialClusters.size(); ++i) {
      const int clamped = std::min(std::max(initialClusters[i], 0), static_cast<int>(s) - 1);
      initialGamma[i * s + static_cast<std::size_t>(clamped)] = 1.0;
    }
  } else {
    std::fill(initialGamma.begin(), initialGamma.end(), 1.0 / static_cast<double>(s));
  }

  RunResult run;
  try {
    run = runVBx(x, n, d, phi, initialGamma, s, parameters_.maxIterations,
                 parameters_.convergenceTolerance, parameters_.warmStartFa,
                 parameters_.warmStartFb, 7.0);
  } catch (const platform::Error& error) {
    logger_.error("VBx failed to prepare BLAS arguments: " + error.description());
    run.gamma = initialGamma;
    run.pi.assign(s, 1.0 / static_cast<double>(s));
    run.elbos.clear();
  }

  VBxOutput output;
  output.gamma.resize(n);
  std::vector<int> hard(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    output.gamma[i].assign(run.gamma.begin() + static_cast<std::ptrdiff_t>(i * s),
                           run.gamma.begin() + static_cast<std::ptrdiff_t>((i + 1) * s));
    hard[i] = output.gamma[i].size() <= 1 ? 0 : static_cast<int>(argmaxFirst(output.gamma[i]));
  }
  if (run.pi.empty()) {
    logger_.debug("VBx mixture weights unavailable");
  } else {
    const auto [mn, mx] = std::minmax_element(run.pi.begin(), run.pi.end());
    logger_.debug("VBx mixture weights \u2013 min: " + platform::formatShortest(*mn) +
                  ", max: " + platform::formatShortest(*mx) + ", count: " + std::to_string(s));
  }
  output.pi = std::move(run.pi);
  output.hardClusters = {std::move(hard)};
  output.numClusters = static_cast<int>(s);
  output.elbos = std::move(run.elbos);
  return output;
}

VBxClustering::RunResult VBxClustering::runVBx(const std::vector<double>& X, std::size_t N,
                                               std::size_t D, const std::vector<double>& phiIn,
                                               const std::vector<double>& initialGamma,
                                               std::size_t S, int maxIterations, double epsilon,
                                               double Fa, double Fb, double initSmoothing) {
  constexpr std::size_t kLimit = static_cast<std::size_t>(std::numeric_limits<int>::max());
  if (N > kLimit) throw ASRError::processingFailed("VBx frame count exceeds supported range");
  if (S > kLimit) throw ASRError::processingFailed("VBx speaker count exceeds supported range");
  if (D > kLimit) throw ASRError::processingFailed("VBx feature dimension exceeds supported range");
  const int n = static_cast<int>(N), s = static_cast<int>(S), d = static_cast<int>(D);
  const double uniform = 1.0 / static_cast<double>(S);

  std::vector<double> gamma = initialGamma;
  gamma.resize(N * S, 0.0);
  std::vector<double> z(S), e(S);
  if (initSmoothing >= 0.0) {
    for (std::size_t t = 0; t < N; ++t) {
      double* row = gamma.data() + t * S;
      for (std::size_t j = 0; j < S; ++j) z[j] = initSmoothing * row[j];
      softmaxRow(z, e, row, uniform);
    }
  }
  for (std::size_t t = 0; t < N; ++t) {
    double* row = gamma.data() + t * S;
    double total = 0.0;
    for (std::size_t j = 0; j < S; ++j) total += row[j];
    if (positiveFinite(total)) {
      const double inv = 1.0 / total;
      for (std::size_t j = 0; j < S; ++j) row[j] *= inv;
    } else {
      std::fill(row, row + S, uniform);
    }
  }
  std::vector<double> pi(S, uniform);

  std::vector<double> phi(D);
  for (std::size_t k = 0; k < D; ++k) {
    const double p = k < phiIn.size() ? phiIn[k] : 1.0;
    phi[k] = std::isnan(p) ? p : std::max(p, 1e-12);
  }
  std::vector<double> rho(N * D);
  std::vector<double> G(N);
  for (std::size_t t = 0; t < N; ++t) {
    double sumSq = 0.0;
    for (std::size_t k = 0; k < D; ++k) {
      const double v = X[t * D + k];
      rho[t * D + k] = v * std::sqrt(phi[k]);
      sumSq += v * v;
    }
    G[t] = -0.5 * (static_cast<double>(D) * kLog2Pi + sumSq);
  }

  double prev = std::numeric_limits<double>::lowest();
  std::vector<double> elbos;
  elbos.reserve(static_cast<std::size_t>(std::max(maxIterations, 1)));
  std::vector<double> ones(N, 1.0), counts(S), invL(S * D), alpha(S * D), c(S), P(N * S), lpi(S);
  const double q = Fa / Fb;
  for (int iteration = 0; iteration < maxIterations; ++iteration) {
    cblas_dgemv(CblasRowMajor, CblasTrans, n, s, 1.0, gamma.data(), s, ones.data(), 1, 0.0,
                counts.data(), 1);
    for (std::size_t j = 0; j < S; ++j) {
      for (std::size_t k = 0; k < D; ++k) {
        const double den = q * counts[j] * phi[k] + 1.0;
        invL[j * D + k] = den <= 1e-12 ? 1e12 : 1.0 / den;
      }
    }
    cblas_dgemm(CblasRowMajor, CblasTrans, CblasNoTrans, s, d, n, 1.0, gamma.data(), s,
                rho.data(), d, 0.0, alpha.data(), d);
    for (std::size_t i = 0; i < S * D; ++i) alpha[i] = (invL[i] * alpha[i]) * q;
    for (std::size_t j = 0; j < S; ++j) {
      double sum = 0.0;
      for (std::size_t k = 0; k < D; ++k) {
        const double a = alpha[j * D + k];
        sum += (a * a + invL[j * D + k]) * phi[k];
      }
      c[j] = sum;
    }
    cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasTrans, n, s, d, 1.0, rho.data(), d,
                alpha.data(), d, 0.0, P.data(), s);
    for (std::size_t t = 0; t < N; ++t) {
      for (std::size_t j = 0; j < S; ++j) {
        double& v = P[t * S + j];
        v = ((v - 0.5 * c[j]) + G[t]) * Fa;
      }
    }
    for (std::size_t j = 0; j < S; ++j) lpi[j] = std::log(std::max(pi[j], 1e-8));

    double logpx = 0.0;
    for (std::size_t t = 0; t < N; ++t) {
      for (std::size_t j = 0; j < S; ++j) z[j] = P[t * S + j] + lpi[j];
      logpx += softmaxRow(z, e, gamma.data() + t * S, uniform);
    }

    std::fill(pi.begin(), pi.end(), 0.0);
    for (std::size_t t = 0; t < N; ++t) {
      for (std::size_t j = 0; j < S; ++j) pi[j] += gamma[t * S + j];
    }
    double piTotal = 0.0;
    for (double p : pi) piTotal += p;
    if (positiveFinite(piTotal)) {
      const double inv = 1.0 / piTotal;
      for (double& p : pi) p *= inv;
    } else {
      std::fill(pi.begin(), pi.end(), uniform);
    }

    double sumLogInvL = 0.0, sumInvL = 0.0, sumAlphaSq = 0.0;
    for (std::size_t i = 0; i < S * D; ++i) {
      sumLogInvL += std::log(invL[i]);
      sumInvL += invL[i];
      sumAlphaSq += alpha[i] * alpha[i];
    }
    const double elbo = logpx + (Fb / 2.0) * (sumLogInvL - sumInvL - sumAlphaSq +
                                              static_cast<double>(S) * static_cast<double>(D));
    elbos.push_back(elbo);
    if (iteration > 0 && std::fabs(elbo - prev) < epsilon) break;
    prev = elbo;
  }
  return {std::move(gamma), std::move(pi), std::move(elbos)};
}

}  // namespace sonveil
