// Code page 936 (GBK).
#pragma once

#include "common/ByteArray.h"
#include "common/CodeTables.h"
#include "common/EntityBuffer.h"
#include "common/Errors.h"

namespace tessarine::Chinese {

extern const DbcsCodeTable CodeTable;

// The table is constant data built once; loading hands it out.
const DbcsCodeTable& LoadTable() noexcept;

ErrorNumber BytesToEntities(ByteArrayView bytes, EntityBuffer& entities) noexcept;

}  // namespace tessarine::Chinese
