#!/bin/sh
# Only platform/ may reach SDL, the clock, sleeping or the C library's random
# numbers; everything else goes through its headers.
cd "$1" || exit 2
malos=$(grep -rnE '#include *[<"](SDL|chrono|thread|ctime|time\.h|unistd\.h|random)|\b(rand|srand|time|sleep|usleep|nanosleep|SDL_[A-Za-z]+|clock_gettime|std::this_thread)\s*\(' \
  game levels display frontend 2>/dev/null)
if [ -n "$malos" ]; then
  echo "outside platform/:"
  echo "$malos"
  exit 1
fi
echo "the seam holds"
