// Placeholder until the decoder lands.
#include "big5/ChineseBig5.h"

namespace tessarine::ChineseBig5 {

ErrorNumber BytesToEntities(ByteArrayView, EntityBuffer&) noexcept { return ErrorNumber::SubscriptOutOfRange; }

}  // namespace tessarine::ChineseBig5
