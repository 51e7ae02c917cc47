#pragma once
// The text decoders of web answers and stored question texts (modHTML) are the web polling
// helpers of common/web, shared by both programs.
#include "common/web/HtmlText.h"
