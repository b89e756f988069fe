// nfo_reading.h - the reading of the information files media managers write (repeated
// <genre> elements, a <ratings> block, <premiered>), switched on by the user: it fills
// only what the player's rules leave empty, so a file in the player's shape gives the
// same values either way.
#pragma once

#include <string_view>

#include "conversion/conversion_steps.h"

// What the text gives: the player's rules, and with readNfo the media managers' shapes
// where those give nothing.
XmlValues ExtractXmlValues(std::string_view xmlText, bool readNfo);
