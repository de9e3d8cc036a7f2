#include "shell/frame.h"

double animTime = 0;
uint32_t frameCount = 0;

void drawFrame() {}
