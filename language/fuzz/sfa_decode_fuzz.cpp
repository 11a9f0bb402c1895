// Fuzzing target of the statement-flow file reader (what flowtally reads):
// whatever it accepts must encode to an image that reads back and encodes
// to the same bytes again (a name of a full field is written one character
// shorter, so the first trip may shorten it).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "language/sfa.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sfa_file read;
  if (sfa_decode(data, size, &read) != SFA_OK) return 0;
  std::vector<uint8_t> image;
  if (sfa_encode(&read, &image) != SFA_OK) std::abort();
  sfa_file again;
  if (sfa_decode(image.data(), image.size(), &again) != SFA_OK || again.segments.size() != read.segments.size())
    std::abort();
  for (size_t i = 0; i < read.segments.size(); ++i)
    if (again.segments[i].lines.size() != read.segments[i].lines.size()) std::abort();
  std::vector<uint8_t> image2;
  if (sfa_encode(&again, &image2) != SFA_OK || image2 != image) std::abort();
  return 0;
}
