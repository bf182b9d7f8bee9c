#pragma once
// The ERP stand-in: schema of the central database, the empty transfer template, demo data and the
// demo environment. See erp/README.md.

#include "erp/demo_data.h"
#include "erp/demo_environment.h"
#include "erp/schema.h"
