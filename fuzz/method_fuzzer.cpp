// One conversion method, built once per method (TESSARINE_FUZZ_METHOD names it), against
// the reference model: the whole method on an InputText, or its decoder on a ByteArray.
#include "FuzzSupport.h"

#ifndef TESSARINE_FUZZ_METHOD
#error "TESSARINE_FUZZ_METHOD must name the method, e.g. ToString936"
#endif

namespace {
constexpr tessarine::Method kMethod = tessarine::Method::TESSARINE_FUZZ_METHOD;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessarine;
  const fuzz::FuzzInput input = fuzz::ReadFuzzInput(data, size);
  if (input.IsText()) {
    fuzz::RequireSame("the method", model::Show(input.text), model::FastConvert(kMethod, input.text),
                      model::Convert(kMethod, input.text));
  } else {
    const ByteArrayView bytes(input.bytes.data(), input.bytes.size());
    fuzz::RequireSame("the decoder", model::Show(bytes), model::FastDecode(kMethod, bytes),
                      model::ModuleBytesToEntities(kMethod, bytes));
  }
  return 0;
}
