// Code page 950 (Big5).
#pragma once

#include "common/ByteArray.h"
#include "common/CodeTables.h"
#include "common/EntityBuffer.h"
#include "common/Errors.h"

namespace tessarine::ChineseBig5 {

extern const DbcsCodeTable CodeTable;

// The table is constant data built once; loading hands it out.
const DbcsCodeTable& LoadTable() noexcept;

ErrorNumber BytesToEntities(ByteArrayView bytes, EntityBuffer& entities) noexcept;

}  // namespace tessarine::ChineseBig5
