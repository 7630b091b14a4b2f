// engine/events/EventTarget.h: a stand-in (its own text: the compiler takes equal texts for one).
#pragma once
