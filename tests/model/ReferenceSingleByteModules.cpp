// The nine single-byte methods bound to their tables, with each module's bounds as the
// conversion rules give them (not read from the fast code's constants).
#include "model/ReferenceModel.h"
#include "singlebyte/SingleByteModules.h"

namespace tessarine::model {

DecodedText SingleByteModule(Method method, ByteArrayView bytes) {
  constexpr SingleByteRule kFullTable{0x80, 0x80, 128};
  switch (method) {
    case Method::ToString1256:
      return SingleByteBytesToEntities(bytes, Arabic::CodeTable, kFullTable);
    case Method::ToString1255:
      return SingleByteBytesToEntities(bytes, Hebrew::CodeTable, kFullTable);
    case Method::ToString1250:
      return SingleByteBytesToEntities(bytes, EastEurope::CodeTable, {0x7F, 0xA0, 96});
    case Method::ToString1251:
      return SingleByteBytesToEntities(bytes, Cyrillic::CodeTable, kFullTable);
    case Method::ToString1253:
      return SingleByteBytesToEntities(bytes, Greek::CodeTable, {0x80, 0x80, 127});
    case Method::ToString1254:
      return SingleByteBytesToEntities(bytes, Turkish::CodeTable, kFullTable);
    case Method::ToString1257:
      return SingleByteBytesToEntities(bytes, Baltic::CodeTable, kFullTable);
    case Method::ToString1258:
      return SingleByteBytesToEntities(bytes, Vietnam::CodeTable, kFullTable);
    case Method::ToString874:
      return SingleByteBytesToEntities(bytes, Thai::CodeTable, kFullTable);
    default:
      break;
  }
  return {};
}

}  // namespace tessarine::model
