// apps/host/Host.h: a stand-in (each has its own text: the compiler takes files with equal text for one).
#pragma once
