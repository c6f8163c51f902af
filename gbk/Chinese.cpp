// Placeholder until the decoder lands.
#include "gbk/Chinese.h"

namespace tessarine::Chinese {

ErrorNumber BytesToEntities(ByteArrayView, EntityBuffer&) noexcept { return ErrorNumber::SubscriptOutOfRange; }

}  // namespace tessarine::Chinese
