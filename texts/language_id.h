#pragma once
#include "settings/language_id.h"
