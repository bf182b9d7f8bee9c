#pragma once
// The demo company's logo: a small JPEG shown by the main window and printed on the reports.

#include "db/value.h"

namespace erp {

const db::Bytes& demoLogoJpeg();

} // namespace erp
