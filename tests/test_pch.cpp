// Only the owner of the tests' precompiled header; nothing is defined here.
