#pragma once

#include <memory>
#include <vector>

namespace sonveil {

// Forward complex DFT without scaling, behind a small seam so the backend (KissFFT today)
// can be swapped. Not thread-safe: one object per computation stream.
class ComplexFFT {
 public:
  // An invalid transform (length < 1 or refused by the backend) reports isValid() false.
  explicit ComplexFFT(int length);
  ~ComplexFFT();
  ComplexFFT(const ComplexFFT&) = delete;
  ComplexFFT& operator=(const ComplexFFT&) = delete;

  bool isValid() const { return config_ != nullptr; }
  int length() const { return length_; }
  // All four arrays hold length() values. Requires isValid().
  void forward(const float* realIn, const float* imagIn, float* realOut, float* imagOut);

 private:
  int length_;
  void* config_ = nullptr;
  std::vector<float> in_;   // interleaved complex scratch
  std::vector<float> out_;
};

}  // namespace sonveil
