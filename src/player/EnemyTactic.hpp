#pragma once
// How an enemy places itself toward its target, and the band its target's distance falls in.
enum class ENEMYTACTIC { ENGAGE = 0, KEEPCLOSEDISTANCE = 1, KEEPMEDIUMDISTANCE = 2, KEEPFARDISTANCE = 3, STANDSTILL = 4 };
enum class RANGE { ATTACKRANGE = 0, CLOSERANGE = 1, MIDRANGE = 2, FARRANGE = 3 };
