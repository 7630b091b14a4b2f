// ministandin.h: a backend's stand-in for an outside library, included by that library's own name.
#pragma once
