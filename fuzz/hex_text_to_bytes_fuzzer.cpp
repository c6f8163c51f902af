// HexTextToBytes against the reference model's reading of the same text.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessarine;
  const fuzz::FuzzInput input = fuzz::ReadFuzzInput(data, size);
  if (!input.IsText()) return -1;  // not a form this target reads; kept out of the corpus
  fuzz::RequireSame("HexTextToBytes", model::Show(input.text), model::FastParse(input.text),
                    model::HexTextToBytes(input.text));
  return 0;
}
