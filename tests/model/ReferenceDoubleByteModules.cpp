// The four double-byte methods bound to their tables. Kept apart from the rest of the
// model: it is the one part that needs the double-byte code tables.
#include "big5/ChineseBig5.h"
#include "gbk/Chinese.h"
#include "hangul/Korean.h"
#include "model/ReferenceModel.h"
#include "shiftjis/Japanese.h"

namespace tessarine::model {

DecodedText DoubleByteModule(Method method, ByteArrayView bytes) {
  switch (method) {
    case Method::ToString936:
      return GbkBytesToEntities(bytes, Chinese::CodeTable);
    case Method::ToString932:
      return ShiftJisBytesToEntities(bytes, Japanese::CodeTable);
    case Method::ToString949:
      return DbcsBytesToEntities(bytes, Korean::CodeTable, -1801);  // U+F8F7
    case Method::ToString950:
      return DbcsBytesToEntities(bytes, ChineseBig5::CodeTable, -1800);  // U+F8F8
    default:
      break;
  }
  return {};
}

}  // namespace tessarine::model
