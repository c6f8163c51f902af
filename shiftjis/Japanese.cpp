// Placeholder until the decoder lands.
#include "shiftjis/Japanese.h"

namespace tessarine::Japanese {

ErrorNumber BytesToEntities(ByteArrayView, EntityBuffer&) noexcept { return ErrorNumber::SubscriptOutOfRange; }

}  // namespace tessarine::Japanese
