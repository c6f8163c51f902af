// The fast code, called the way the differential tests and fuzz targets compare it with
// the model: every answer in the model's terms.
#pragma once

#include <string>
#include <string_view>

#include "model/ReferenceModel.h"

namespace tessarine::model {

// The fast decoder of `method` on `bytes`, its code points written as references.
DecodedText FastDecode(Method method, ByteArrayView bytes);
// The shared 949/950 loop of the fast code with any table.
DecodedText FastDbcsDecode(ByteArrayView bytes, const DbcsCodeTable& table, std::uint16_t byteFFCodePoint);
// The fast parser. Its ByteArray is taken whole, closing zeros included.
ParsedBytes FastParse(std::u16string_view InputText);
// A method call. A failed call that still hands back text keeps it here, so that it
// differs from the model's answer.
DecodedText FastConvert(Method method, std::u16string_view InputText);

// Short printable forms for failure messages.
std::string Show(ByteArrayView bytes);
std::string Show(std::u16string_view text);
std::string Show(const DecodedText& decoded);
std::string Show(const ParsedBytes& parsed);
std::string MethodName(Method method);

}  // namespace tessarine::model
