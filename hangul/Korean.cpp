// Placeholder until the decoder lands.
#include "hangul/Korean.h"

namespace tessarine::Korean {

ErrorNumber BytesToEntities(ByteArrayView, EntityBuffer&) noexcept { return ErrorNumber::SubscriptOutOfRange; }

}  // namespace tessarine::Korean
