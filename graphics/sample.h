// The library's greeting sample: the smallest program that shows the library
// reached the screen.
#pragma once

// Shows a message box with no owner, the text "Hello World!" and the caption
// "SayHello", and returns its result. The arguments are ignored; they give the
// sample the shape of an entry point taking an instance, a previous instance,
// a command line and a show flag.
int SayHello(void* instance, void* previous, char* commandLine, int show);
